/*
 * Converts between calendar time, seconds counted from MJD 0, five-byte MJD/BCD fields and seconds
 * from the GPS epoch. Every path crosses MjdFromDate or DateFromMjd, and the GPS pair only shifts
 * the zero point of the seconds pair. The two range functions work on seconds, so they come before
 * the conversion to a civil time that is to be encoded.
 */
#include "orbitrax/engine/Mjd.h"

namespace orbitrax {

namespace {
constexpr int64_t kRangeFirst = int64_t(kMjdFirst) * kSecondsPerDay;
constexpr int64_t kRangeEnd = (int64_t(kMjdLast) + 1) * kSecondsPerDay;  // one past 23:59:59
}  // namespace

uint32_t MjdFromDate(int year, int month, int day) {
    int y = year - 1900;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year. For 1980-01-06: 14956 + 6 + 28854 + 428 = 44244.
    int l = (month == 1 || month == 2) ? 1 : 0;
    long mjd =
        14956 + day + static_cast<long>((y - l) * 365.25) + static_cast<long>((month + 1 + l * 12) * 30.6001);
    return static_cast<uint32_t>(mjd);
}

void DateFromMjd(uint32_t mjd, int& year, int& month, int& day) {
    double m = mjd;
    int yp = static_cast<int>((m - 15078.2) / 365.25);
    int mp = static_cast<int>((m - 14956.1 - static_cast<int>(yp * 365.25)) / 30.6001);
    day = static_cast<int>(mjd) - 14956 - static_cast<int>(yp * 365.25) - static_cast<int>(mp * 30.6001);
    // Undoes that shift: 44244 gives yp 79, mp 14 and day 6, so k = 1 makes it January 1980.
    int k = (mp == 14 || mp == 15) ? 1 : 0;
    year = 1900 + yp + k;
    month = mp - 1 - k * 12;
}

int64_t SecondsFromCivil(const CivilTime& t) {
    return int64_t(MjdFromDate(t.year, t.month, t.day)) * kSecondsPerDay + t.hour * 3600 + t.minute * 60 +
           t.second;
}

CivilTime CivilFromSeconds(int64_t seconds) {
    int64_t days = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    // Division truncates towards zero, so -1 gives day 0 and rest -1; this turns it into day -1
    // and rest 86399.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    CivilTime t;
    DateFromMjd(static_cast<uint32_t>(days), t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

int64_t WrapToMjdRange(int64_t seconds) {
    // A whole number of days (50457), so wrapping keeps the time of day.
    int64_t span = kRangeEnd - kRangeFirst;
    int64_t r = (seconds - kRangeFirst) % span;
    if (r < 0) r += span;
    return kRangeFirst + r;
}

int64_t ClampToMjdRange(int64_t seconds) {
    if (seconds < kRangeFirst) return kRangeFirst;
    if (seconds >= kRangeEnd) return kRangeEnd - 1;
    return seconds;
}

void EncodeUtcTime(const CivilTime& t, uint8_t out[5]) {
    uint32_t mjd = MjdFromDate(t.year, t.month, t.day);
    // High byte first; only the low 16 bits of the day number are stored, so 65536 would be
    // written as 0.
    out[0] = static_cast<uint8_t>(mjd >> 8);
    out[1] = static_cast<uint8_t>(mjd);
    out[2] = ToBcd(t.hour);
    out[3] = ToBcd(t.minute);
    out[4] = ToBcd(t.second);
}

CivilTime DecodeUtcTime(const uint8_t in[5]) {
    CivilTime t;
    DateFromMjd((uint32_t(in[0]) << 8) | in[1], t.year, t.month, t.day);
    t.hour = FromBcd(in[2]);
    t.minute = FromBcd(in[3]);
    t.second = FromBcd(in[4]);
    return t;
}

int64_t GpsSecondsFromCivil(const CivilTime& t) {
    return SecondsFromCivil(t) - int64_t(kMjdGpsEpoch) * kSecondsPerDay;
}

CivilTime CivilFromGpsSeconds(int64_t gps) {
    return CivilFromSeconds(gps + int64_t(kMjdGpsEpoch) * kSecondsPerDay);
}

}  // namespace orbitrax
