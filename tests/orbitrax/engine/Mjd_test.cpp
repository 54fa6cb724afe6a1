/*
 * Checks the conversions between calendar dates, Modified Julian Dates, the five-byte UTC field
 * and GPS seconds. Fixed dates pin the absolute day numbers, while a walk over the whole 16-bit
 * range proves that both directions agree and that no date is repeated. The remaining tests cover
 * BCD digits and what happens to seconds that fall outside the range.
 */
#include "orbitrax/engine/Mjd.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using orbitrax::CivilTime;

TEST(Mjd, KnownDates) {
    struct Case {
        int y, m, d;
        uint32_t mjd;
    } cases[] = {
        {1993, 10, 13, 49273},  // the annex's own example
        {1900, 3, 1, 15079},    // first day of the 16-bit range
        {2038, 4, 22, 65535},   // last day
        {1980, 1, 6, 44244},    // GPS epoch
        {1970, 1, 1, 40587},    // Unix epoch
        {2000, 2, 29, 51603},   // leap day
        {2000, 3, 1, 51604},   {2024, 12, 31, 60675}, {1999, 12, 31, 51543},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orbitrax::MjdFromDate(c.y, c.m, c.d), c.mjd) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        orbitrax::DateFromMjd(c.mjd, y, m, d);
        EXPECT_EQ(y, c.y) << c.mjd;
        EXPECT_EQ(m, c.m) << c.mjd;
        EXPECT_EQ(d, c.d) << c.mjd;
    }
}

// Every day of the 16-bit range goes there and back, and consecutive days are consecutive dates.
TEST(Mjd, RoundTripOverTheWholeRange) {
    // Starts on the day before the range. 1900 is not a leap year, so 28 February is followed
    // directly by 1 March, which is kMjdFirst.
    int py = 1900, pm = 2, pd = 28;
    for (uint32_t mjd = orbitrax::kMjdFirst; mjd <= orbitrax::kMjdLast; ++mjd) {
        int y, m, d;
        orbitrax::DateFromMjd(mjd, y, m, d);
        ASSERT_EQ(orbitrax::MjdFromDate(y, m, d), mjd) << y << "-" << m << "-" << d;
        bool nextDay = (y == py && m == pm && d == pd + 1) || (y == py && m == pm + 1 && d == 1) ||
                       (y == py + 1 && m == 1 && d == 1 && pm == 12);
        ASSERT_TRUE(nextDay) << mjd << ": " << y << "-" << m << "-" << d;
        py = y, pm = m, pd = d;
    }
}

TEST(UtcTime, AnnexExampleAndBcd) {
    // 93/10/13 12:45:00 is coded 0xC079124500.
    std::array<uint8_t, 5> out{};
    // The date becomes its day number, 49273 = 0xC079, high byte first. Each part of the time is
    // one BCD byte, so 45 minutes is 0x45.
    orbitrax::EncodeUtcTime({1993, 10, 13, 12, 45, 0}, out.data());
    EXPECT_EQ(out, (std::array<uint8_t, 5>{0xC0, 0x79, 0x12, 0x45, 0x00}));
    EXPECT_EQ(orbitrax::DecodeUtcTime(out.data()), (CivilTime{1993, 10, 13, 12, 45, 0}));
    EXPECT_EQ(orbitrax::ToBcd(59), 0x59);
    EXPECT_EQ(orbitrax::FromBcd(0x23), 23);
}

TEST(MjdRange, WrapsAtTheEndOfThe16BitRange) {
    // The last second of the range. One second later wraps to midnight of the first day, and 61
    // seconds later gives 00:01:00 there. Clamping instead stays at the nearer end however far the
    // input lies outside.
    int64_t last = orbitrax::SecondsFromCivil({2038, 4, 22, 23, 59, 59});
    EXPECT_EQ(orbitrax::CivilFromSeconds(orbitrax::WrapToMjdRange(last + 1)),
              (CivilTime{1900, 3, 1, 0, 0, 0}));
    EXPECT_EQ(orbitrax::CivilFromSeconds(orbitrax::WrapToMjdRange(last + 61)),
              (CivilTime{1900, 3, 1, 0, 1, 0}));
    int64_t first = orbitrax::SecondsFromCivil({1900, 3, 1, 0, 0, 0});
    EXPECT_EQ(orbitrax::WrapToMjdRange(first - 1), last);
    EXPECT_EQ(orbitrax::ClampToMjdRange(last + 1000), last);
    EXPECT_EQ(orbitrax::ClampToMjdRange(first - 1000), first);
}

TEST(GpsTime, EpochAndRoundTrip) {
    EXPECT_EQ(orbitrax::GpsSecondsFromCivil({1980, 1, 6, 0, 0, 0}), 0);
    CivilTime t{2024, 2, 29, 13, 14, 15};
    EXPECT_EQ(orbitrax::CivilFromGpsSeconds(orbitrax::GpsSecondsFromCivil(t)), t);
    // One day and one second after the epoch.
    EXPECT_EQ(orbitrax::GpsSecondsFromCivil({1980, 1, 7, 0, 0, 1}), 86401);
}

}  // namespace
