#pragma once
// Dates of the DVB/ARIB time tables: Modified Julian Date and BCD time (ETSI EN 300 468, annex C). The
// 16-bit MJD field reaches from 1900-03-01 (15079) to 2038-04-22 (65535); times beyond wrap round.

#include <cstdint>

namespace orbitrax {

struct CivilTime {
    int year = 1900;
    int month = 3;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

constexpr uint32_t kMjdFirst = 15079;  // 1900-03-01
constexpr uint32_t kMjdLast = 65535;   // 2038-04-22
constexpr int64_t kSecondsPerDay = 86400;

// The annex's formulas (constants 14956, 365.25, 30.6001 one way; 15078.2, 14956.1 the other).
uint32_t MjdFromDate(int year, int month, int day);
void DateFromMjd(uint32_t mjd, int& year, int& month, int& day);

// Seconds counted from MJD 0 00:00:00, and back.
int64_t SecondsFromCivil(const CivilTime& t);
CivilTime CivilFromSeconds(int64_t seconds);

// Brings a time into 1900-03-01 00:00:00 ... 2038-04-22 23:59:59, wrapping round past either end.
int64_t WrapToMjdRange(int64_t seconds);
// Holds a time to that range (used for a base time read from a stream).
int64_t ClampToMjdRange(int64_t seconds);

inline uint8_t ToBcd(int v) {
    return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10));
}
inline int FromBcd(uint8_t b) {
    return (b >> 4) * 10 + (b & 0x0F);
}

// The five bytes of a UTC_time field: MJD (16 bits) then hh, mm, ss in BCD.
void EncodeUtcTime(const CivilTime& t, uint8_t out[5]);
CivilTime DecodeUtcTime(const uint8_t in[5]);

// ATSC system time: whole seconds from 1980-01-06 00:00:00 (the GPS epoch).
constexpr uint32_t kMjdGpsEpoch = 44244;
int64_t GpsSecondsFromCivil(const CivilTime& t);
CivilTime CivilFromGpsSeconds(int64_t gps);

}  // namespace orbitrax
