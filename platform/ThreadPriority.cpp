#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {
thread_local ThreadPriority t_priority = ThreadPriority::Normal;
thread_local bool t_applied = true;
}  // namespace

int NiceValueFor(ThreadPriority priority) {
    switch (priority) {
        case ThreadPriority::Idle: return 19;
        case ThreadPriority::Lowest: return 10;
        case ThreadPriority::BelowNormal: return 5;
        case ThreadPriority::Normal: return 0;
        case ThreadPriority::AboveNormal: return -5;
        case ThreadPriority::Highest: return -10;
        case ThreadPriority::TimeCritical: return -20;
    }
    return 0;
}

int SetCurrentThreadPriority(ThreadPriority priority) {
    t_priority = priority;
    // On Linux the nice value is per thread when set through the thread id.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    t_applied = setpriority(PRIO_PROCESS, tid, NiceValueFor(priority)) == 0;
    return 0;
}

ThreadPriority CurrentThreadPriority() { return t_priority; }

bool AppliedByTheSystem() { return t_applied; }

}  // namespace platform
