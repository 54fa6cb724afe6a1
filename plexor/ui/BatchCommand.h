#pragma once
// The batch face of Plexor, for scripts and build systems (same core, no window):
//   plexor mux CONFIG.cfg [--output PATH]
//   plexor demux INPUT --output-dir DIR [--config N] [--ts ID...]
//   plexor info FILE [--json]
// Exit codes: 0 done, 1 failed (the message on standard error), 2 bad usage. SIGINT or SIGTERM during
// a run cancels it after the frame being written, as the progress window's Cancel does.

#include <ostream>
#include <string>
#include <vector>

namespace plexor::ui {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Whether the first argument names a batch command (mux, demux, info, or --help).
bool IsBatchCommand(const std::vector<std::string>& args);
// `args` without the program name.
int RunBatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace plexor::ui
