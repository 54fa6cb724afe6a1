#include "platform/ThreadPriority.h"

#include <cerrno>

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

namespace {
// Whether this thread may set the nice value again once it has been raised above it: always for root,
// else as far as RLIMIT_NICE allows (its ceiling is 20 - limit).
bool MayReturnTo(int nice) {
    if (geteuid() == 0) return true;
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) return false;
    if (limit.rlim_cur == RLIM_INFINITY) return true;
    return 20 - static_cast<long>(limit.rlim_cur) <= nice;
}
}  // namespace

int SetCurrentThreadPriority(ThreadPriority priority) {
    t_priority = priority;
    // On Linux the nice value is per thread when set through the thread id.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    const int wanted = NiceValueFor(priority);
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, tid);
    // A lowering that the system would not let us take back (an unprivileged user) is not made: a paused
    // play pump would otherwise stay at idle priority for the rest of the playback.
    if (errno == 0 && wanted > current && !MayReturnTo(current)) {
        t_applied = false;
        return 0;
    }
    t_applied = setpriority(PRIO_PROCESS, tid, wanted) == 0;
    return 0;
}

ThreadPriority CurrentThreadPriority() { return t_priority; }

bool AppliedByTheSystem() { return t_applied; }

}  // namespace platform
