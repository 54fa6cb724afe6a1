#pragma once
// The program's run, the same with or without the tray: start-up, the face's loop, the orderly end
// (also on SIGINT or SIGTERM). Exit code: 0 after a run, 1 when another copy runs, 2 when the start
// failed.

#include <functional>

namespace dashlet {

class CDashletApp;
class CDashletLog;
class DashletUserInterface;
class KeyInjector;
struct DashletOptions;

int RunDashletProgram(DashletUserInterface& ui, KeyInjector& keys, CDashletLog& log,
                      const DashletOptions& options, const std::function<void(CDashletApp&)>& loop);

}  // namespace dashlet
