#pragma once
// Names the calling thread as the system shows it (top -H, /proc/PID/task/TID/comm, a debugger), so
// that the CPU each of the program's threads uses can be told apart. Linux keeps 15 characters.

#include <string>

namespace platform {

void SetCurrentThreadName(const std::string& name);

}  // namespace platform
