#include "hwsim/TimingThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

#include "platform/ThreadPriority.h"

namespace hwsim {

void BecomeTimingThread(int priority) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    // The board's clock is hardware on the instrument: nothing else on the host should delay it.
    sched_param fifo{};
    fifo.sched_priority = priority;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo) != 0)
        platform::SetCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
}

int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void SleepUntilNs(int64_t ns) {
    const timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

}  // namespace hwsim
