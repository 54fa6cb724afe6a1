#pragma once
// What the board's timing threads (its clock, a port's pacer) ask of the host: a real-time policy where
// the system grants it, else the highest nice level it allows, and a timer slack of a nanosecond (the
// default 50 us would be most of a datagram's error). And the monotonic clock they keep time by.

#include <cstdint>

namespace hwsim {

// priority: the real-time priority asked for (a port's pacer above the clock, so that the clock's steps
// never hold a datagram up).
void BecomeTimingThread(int priority);
int64_t MonotonicNs();
// Sleeps until the monotonic clock reaches `ns` (at once when it has).
void SleepUntilNs(int64_t ns);

}  // namespace hwsim
