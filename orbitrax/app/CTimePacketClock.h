#pragma once
// The start time of the TDT/TOT time packets: a FILETIME (100 ns units since 1601-01-01) in UTC. The
// preset file holds it in local time; the conversions here are the only place that knows the zone.

#include <cstdint>

class CTimePacketClock {
public:
    CTimePacketClock() = default;
    explicit CTimePacketClock(uint64_t utcFileTime) : m_utc(utcFileTime) {}

    static CTimePacketClock Now();
    // A local-time FILETIME as the preset holds it. A value the C library cannot place in time is taken
    // as it stands.
    static CTimePacketClock FromLocal(uint64_t localFileTime);

    uint64_t Utc() const { return m_utc; }
    uint64_t ToLocal() const;

    bool operator==(const CTimePacketClock&) const = default;

private:
    uint64_t m_utc = 0;
};

// FILETIME <-> Unix time.
constexpr uint64_t kFileTimeUnitsPerSecond = 10'000'000;
constexpr int64_t kFileTimeUnixEpochSeconds = 11'644'473'600;  // 1601-01-01 to 1970-01-01
