/*
 * Checks the conversion of bit rates in Mbit/s to reduced fractions of 27 Mbit/s, and the limits
 * set on both forms. Tables of inputs are converted and compared exactly, with no tolerance,
 * because the results are integers. The packet-size cases scale such a fraction by new size over
 * old size, and the last test checks a yes/no decision that depends on the same scaling. Refusals
 * are checked by return code and, in two tests, by an output that must keep its earlier value.
 */
#include "orbitrax/engine/RateRatio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using orbitrax::RateRatio;

// ratio is mbps / 27 in lowest terms: 13.5 gives 1/2, and 250 gives 250/27.
struct RateCase {
    double mbps;
    RateRatio ratio;
};

TEST(RateToRatio, DecimalShapes) {
    const RateCase cases[] = {
        {27.0, {1, 1}},
        {13.5, {1, 2}},
        {54.0, {2, 1}},
        {250.0, {250, 27}},
        {0.001, {1, 27000}},
        {19.392658, {9696329, 13500000}},  // typed to six places: exact over 27 000 000
        {27.0 / 7.0, {1, 7}},              // repeating decimal 0.142857...
        {27.0 / 11.0, {1, 11}},            // 0.0909...: one shift, period 2
        {2.7 / 3.0, {1, 30}},              // 0.0333...: non-repeating 0 then period 1
        {1.0 / 3.0, {37037, 3000000}},     // 0.012345679...: period 9 is too long, nearest bit/s
    };
    for (const auto& c : cases) {
        RateRatio r;
        ASSERT_EQ(orbitrax::RateToRatio(c.mbps, r), orbitrax::kClockOk) << c.mbps;
        EXPECT_EQ(r.num, c.ratio.num) << c.mbps;
        EXPECT_EQ(r.den, c.ratio.den) << c.mbps;
    }
}

TEST(RateToRatio, RefusesWhatCannotBeConverted) {
    RateRatio r{5, 7};
    // 1e-9 is positive and finite, yet it means 0.001 bit/s, too small to convert.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), 1e-9}) {
        EXPECT_EQ(orbitrax::RateToRatio(bad, r), orbitrax::kClockBadArgument) << bad;
    }
    EXPECT_EQ(r, (RateRatio{5, 7}));  // untouched on failure
}

TEST(ReduceRatio, EuclidAndZeroDivisor) {
    RateRatio r;
    ASSERT_EQ(orbitrax::ReduceRatio(9274, 12912, r), orbitrax::kClockOk);
    EXPECT_EQ(r, (RateRatio{4637, 6456}));
    ASSERT_EQ(orbitrax::ReduceRatio(2000000000, 2000000000, r), orbitrax::kClockOk);
    EXPECT_EQ(r, (RateRatio{1, 1}));
    // Zero over anything reduces to 0/1, since the divisor common to 0 and 5 is 5.
    ASSERT_EQ(orbitrax::ReduceRatio(0, 5, r), orbitrax::kClockOk);
    EXPECT_EQ(r, (RateRatio{0, 1}));
    EXPECT_EQ(orbitrax::ReduceRatio(5, 0, r), orbitrax::kClockBadArgument);
}

TEST(RateLimits, RateAndRatioBounds) {
    EXPECT_TRUE(orbitrax::RateInRange(0.001));
    EXPECT_TRUE(orbitrax::RateInRange(250.0));
    EXPECT_FALSE(orbitrax::RateInRange(0.000999));
    EXPECT_FALSE(orbitrax::RateInRange(250.000001));
    // NaN fails every ordered comparison, so a check that merely rejects "below" or "above" would
    // let it through.
    EXPECT_FALSE(orbitrax::RateInRange(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(orbitrax::RatioInRange(1, 2000000000));
    EXPECT_FALSE(orbitrax::RatioInRange(0, 1));
    EXPECT_FALSE(orbitrax::RatioInRange(1, 2000000001));
}

// The result is rate x to / from, reduced: 1/1 from 188 to 204 bytes gives 204/188 = 51/47.
TEST(RateForPacketSize, KeepsThePacketRate) {
    struct Case {
        RateRatio rate;
        uint32_t from, to;
        RateRatio expect;
    } cases[] = {
        {{1, 1}, 188, 204, {51, 47}},
        {{4637, 6456}, 188, 188, {4637, 6456}},
        {{51, 47}, 204, 188, {1, 1}},
        {{2048, 1701}, 204, 208, {106496, 86751}},
    };
    for (const auto& c : cases) {
        RateRatio out;
        ASSERT_EQ(orbitrax::RateForPacketSize(c.rate, c.from, c.to, out), orbitrax::kClockOk);
        EXPECT_EQ(out, c.expect) << c.from << "->" << c.to;
    }
    RateRatio out{3, 4};
    EXPECT_EQ(orbitrax::RateForPacketSize({1, 1}, 0, 188, out), orbitrax::kClockBadArgument);
    // 4000000000 x 208 over 1 is 832000000000 and cannot be reduced, so the call must refuse it
    // rather than wrap.
    EXPECT_EQ(orbitrax::RateForPacketSize({4000000000u, 1}, 1, 208, out), orbitrax::kClockBadArgument);
    EXPECT_EQ(out, (RateRatio{3, 4}));
}

TEST(EsRateFixed, RefusesSlowerThanTheOriginal) {
    // Default 13.5 Mbit/s at 188 bytes.
    const RateRatio def{1, 2};
    // Equality is allowed: 1/2 of 27 is exactly 13.5.
    EXPECT_TRUE(orbitrax::EsRateFixedAllows(def, 188, 188, 13.5));
    EXPECT_TRUE(orbitrax::EsRateFixedAllows(def, 188, 188, 27.0));
    EXPECT_FALSE(orbitrax::EsRateFixedAllows(def, 188, 188, 13.4));
    // Played as 204-byte packets the same ES rate needs 13.5 x 204 / 188.
    EXPECT_FALSE(orbitrax::EsRateFixedAllows(def, 188, 204, 14.0));
    // The limit here is about 14.649, so 14.65 just passes.
    EXPECT_TRUE(orbitrax::EsRateFixedAllows(def, 188, 204, 14.65));
    EXPECT_STREQ(orbitrax::kEsRateTooSlowText, "Clock Rate must be faster than original");
}

}  // namespace
