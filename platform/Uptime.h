#pragma once
// Time since the system started (CLOCK_BOOTTIME, which keeps counting through suspend, like the
// instrument's tick count), plus an offset that tests and the command line can set to act as if the
// system had started earlier or later. The 100-second start-up rules read it.

#include <cstdint>

namespace platform {

uint64_t UptimeMilliseconds();  // never negative: clamped at 0
uint64_t UptimeSeconds();

// Added to the boot clock; may be negative.
void SetUptimeOffsetMilliseconds(int64_t offset);
int64_t UptimeOffsetMilliseconds();

}  // namespace platform
