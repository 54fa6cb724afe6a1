#include "hwsim/WakeLead.h"

#include <gtest/gtest.h>

#include <cstdint>

using hwsim::WakeLead;

namespace {

// Wake-ups late by 20 to 59 us, evenly, in a shuffled order (i * 7 mod 40 visits every value).
WakeLead Learned(int wakeUps) {
    WakeLead lead;
    for (int i = 0; i < wakeUps; ++i) lead.Woke(20'000 + (i * 7 % 40) * 1000);
    return lead;
}

}  // namespace

TEST(WakeLead, LearnsTheMedianAndTheHighQuantileOfTheLatenessWithinAFewHundredWakeUps) {
    for (int wakeUps : {300, 20'000}) {
        SCOPED_TRACE(wakeUps);
        const WakeLead lead = Learned(wakeUps);
        EXPECT_NEAR(lead.MedianNs(), 40'000, 3000);
        EXPECT_NEAR(lead.HighNs(), 59'000, 3000);
    }
}

TEST(WakeLead, SpinsTowardsTheTailOnlyAsFarAsTheGapAffords) {
    const WakeLead lead = Learned(20'000);
    const double median = lead.MedianNs(), high = lead.HighNs();
    struct Case {
        const char* name;
        int64_t gapNs;
        double expected;
    };
    const Case cases[] = {
        // 2% of 10 ms (1 Mbit/s) is more than the margin to the 99.8th percentile: all of it.
        {.name = "a long gap", .gapNs = 10'000'000, .expected = high},
        // A quarter of the share for half the full-share gap: 0.5% of 2.5 ms is 12.5 us above the median.
        {.name = "half the full-share gap", .gapNs = 2'500'000, .expected = median + 12'500},
        // A millisecond (10 Mbit/s) affords 0.8 us.
        {.name = "a millisecond", .gapNs = 1'000'000, .expected = median + 800},
        // Never more than half the gap, so that the pacer still sleeps between datagrams.
        {.name = "a gap shorter than the lateness", .gapNs = 50'000, .expected = 25'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(static_cast<double>(lead.For(c.gapNs)), c.expected, 1.0);
    }
}

TEST(WakeLead, AStallOfMillisecondsMovesItNoMoreThanAnyOtherWakeUp) {
    WakeLead lead = Learned(20'000);
    const int64_t before = lead.For(10'000'000);
    lead.Woke(50'000'000);
    EXPECT_LE(lead.For(10'000'000) - before, 1000);
    // And nothing learned yet: no lead, as a plain sleep to the time.
    EXPECT_EQ(WakeLead().For(10'000'000), 0);
}
