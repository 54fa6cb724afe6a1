/*
 * Converts the start time of the time packets between UTC and the host's local zone, going through
 * Unix seconds and the C library's calendar calls. In both directions, a value that cannot be
 * converted comes back unchanged.
 */
#include "orbitrax/app/CTimePacketClock.h"

#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

// Seconds since 1601 that a time_t can hold on this host, and that the C library can break down.
constexpr int64_t kLargestSeconds = int64_t{1} << 40;

}  // namespace

CTimePacketClock CTimePacketClock::Now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const int64_t units = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return CTimePacketClock(static_cast<uint64_t>(units + kFileTimeUnixEpochSeconds * 10'000'000));
}

uint64_t CTimePacketClock::ToLocal() const {
    const int64_t seconds = static_cast<int64_t>(m_utc / kFileTimeUnitsPerSecond);
    if (seconds > kLargestSeconds) return m_utc;
    const time_t t = static_cast<time_t>(seconds - kFileTimeUnixEpochSeconds);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return m_utc;
    const int64_t shifted = static_cast<int64_t>(m_utc) + int64_t{local.tm_gmtoff} * 10'000'000;
    // In a zone behind UTC, a time in the first hours of 1601 would drop below zero and wrap in
    // the unsigned result.
    return shifted < 0 ? m_utc : static_cast<uint64_t>(shifted);
}

CTimePacketClock CTimePacketClock::FromLocal(uint64_t localFileTime) {
    const int64_t seconds = static_cast<int64_t>(localFileTime / kFileTimeUnitsPerSecond);
    // mktime works in whole seconds, so the part below a second is set aside here and added back
    // at the end.
    const uint64_t fraction = localFileTime % kFileTimeUnitsPerSecond;
    if (seconds > kLargestSeconds) return CTimePacketClock(localFileTime);
    // The local wall-clock reading, broken down as if it were UTC, then placed by mktime in the zone.
    const time_t wall = static_cast<time_t>(seconds - kFileTimeUnixEpochSeconds);
    struct tm tm {};
    if (gmtime_r(&wall, &tm) == nullptr) return CTimePacketClock(localFileTime);
    // -1 lets mktime work out whether summer time applies on that date; the 0 left by gmtime_r
    // would state that it does not.
    tm.tm_isdst = -1;
    errno = 0;
    const time_t utc = mktime(&tm);
    // -1 is also the valid time one second before 1970, so errno, cleared beforehand, tells a
    // failure apart.
    if (utc == static_cast<time_t>(-1) && errno != 0) return CTimePacketClock(localFileTime);
    const int64_t utcSeconds = static_cast<int64_t>(utc) + kFileTimeUnixEpochSeconds;
    if (utcSeconds < 0) return CTimePacketClock(localFileTime);
    return CTimePacketClock(static_cast<uint64_t>(utcSeconds) * kFileTimeUnitsPerSecond + fraction);
}
