/*
 * Both readings add one atomic offset to the boot clock, so a new offset counts from the next call
 * in any thread.
 */
#include "platform/Uptime.h"

#include <time.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<int64_t> g_offsetMs{0};
}

uint64_t UptimeMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // Signed until the clamp: 5000 ms after boot, an offset of -8000 gives -3000, returned as 0.
    int64_t ms = static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 + g_offsetMs.load();
    return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

uint64_t UptimeSeconds() { return UptimeMilliseconds() / 1000; }

void SetUptimeOffsetMilliseconds(int64_t offset) { g_offsetMs.store(offset); }

int64_t UptimeOffsetMilliseconds() { return g_offsetMs.load(); }

}  // namespace platform
