#pragma once
// dashlet with its tray icon: Qt's event loop hosts the frame's queue. Exit code as the run without.

namespace dashlet {

class CDashletLog;
struct DashletOptions;

int RunTrayProgram(const DashletOptions& options, CDashletLog& log, int argc, char** argv);

}  // namespace dashlet
