#include "plexor/core/RateMath.h"

#include <gtest/gtest.h>

#include "plexor/core/CTsElement.h"
#include "plexor/core/PlexorTypes.h"

namespace plexor {
namespace {

TEST(EffectiveSlots, EngineAndEditorForms) {
    struct Case {
        int32_t code;
        uint32_t slots;
        uint32_t engine;
        uint32_t editor;
    };
    const Case cases[] = {
        {kQpsk34, 8, 6, 6}, {kBpsk, 4, 1, 1},     {kTc8psk, 48, 48, 48}, {kQpsk12, 6, 3, 3},
        {kQpsk78, 8, 7, 7}, {kQpsk34, 7, 5, 3},   // off the group the two forms part ways
        {kModeUnused, 5, 5, 5}, {99, 3, 3, 3},   // unknown codes count as a = 1, b = 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EffectiveLayerSlots(c.code, c.slots), c.engine) << c.code << "/" << c.slots;
        EXPECT_EQ(EditorEffectiveSlots(c.code, c.slots), c.editor) << c.code << "/" << c.slots;
    }
    CTsElement ts;
    ts.m_layer[0] = CTsLayer{kQpsk34, 8};
    ts.m_layer[1] = CTsLayer{kBpsk, 4};
    EXPECT_EQ(ts.EffectiveSlots(), 7);
}

TEST(RateFromDecimal, RepeatingDecimalsAndSixPlaceValues) {
    struct Case {
        double mbps;
        uint32_t num, den;
    };
    const Case cases[] = {
        {14.1525, 629, 1200},  // 12 TC8PSK slots
        {27.0, 1, 1},         {13.5, 1, 2},          {9.0, 1, 3},
        {1.179375, 629, 14400}, {56.61, 629, 300},   // 48 slots
        {20.000001, 6666667, 9000000},  // 20000001 / 27000000 reduced
    };
    for (const auto& c : cases) {
        RateFraction r{7, 7};
        ASSERT_TRUE(RateFromDecimal(c.mbps, r)) << c.mbps;
        EXPECT_EQ(r.num, c.num) << c.mbps;
        EXPECT_EQ(r.den, c.den) << c.mbps;
    }
    RateFraction untouched{5, 9};
    EXPECT_FALSE(RateFromDecimal(-1.0, untouched));
    EXPECT_EQ(untouched.num, 5u);
    EXPECT_EQ(untouched.den, 9u);
    // Slots turn into exactly their capacity.
    const RateFraction twelve = RateFromSlots(12);
    EXPECT_EQ(twelve.num, 629u);
    EXPECT_EQ(twelve.den, 1200u);
}

TEST(TsDuration, CeilingOfSuperFrames) {
    // 12 TC8PSK slots carry 96 packets per super-frame; 768 packets fill 8 exactly.
    EXPECT_EQ(TsDurationSuperFrames(768 * 204, 0, 0, 204, 629, 1200), 8u);
    EXPECT_EQ(TsDurationSuperFrames(769 * 204, 0, 0, 204, 629, 1200), 9u);
    // The start offset is not played; the initial delay is.
    EXPECT_EQ(TsDurationSuperFrames(768 * 204 + 100, 100, 0, 204, 629, 1200), 8u);
    EXPECT_EQ(TsDurationSuperFrames(768 * 204, 0, 96, 204, 629, 1200), 9u);
    // Nothing to divide by, or an offset past the end: no duration rather than a crash.
    EXPECT_EQ(TsDurationSuperFrames(1000, 0, 0, 204, 0, 1), 0u);
    EXPECT_EQ(TsDurationSuperFrames(1000, 0, 0, 0, 1, 1), 0u);
    EXPECT_EQ(TsDurationSuperFrames(1000, 2000, 0, 204, 1, 1), 0u);
    // 4 GB at a fine rate denominator overflows 64-bit products; the result stays right.
    const uint64_t big = 4000000000ULL;
    EXPECT_EQ(TsDurationSuperFrames(big, 0, 0, 188, 20000001, 27000000), 156832u);
}

TEST(TimeText, SplitsIntoHoursMinutesSecondsMillis) {
    EXPECT_EQ(TimeText(0), "00:00:00:000");
    EXPECT_EQ(TimeText(100), "00:00:01:107");
    EXPECT_EQ(TimeText(325200), "01:00:00:052");  // 3600.052 s
    // Milliseconds that round up to a whole second carry over instead of reading 1000.
    EXPECT_EQ(TimeText(20144), "00:03:43:000");  // 222.9995 s
}

TEST(PcrAtPacket, StepsByTheSlotPeriodAndWraps) {
    // 48 slots: 23500800 / (48 * 629) = 778.38 ticks per slot packet.
    EXPECT_EQ(PcrAtPacket(1000, 10, 10, 48), 1000u);
    EXPECT_EQ(PcrAtPacket(1000, 10, 11, 48), 1000u + 778u);
    EXPECT_EQ(PcrAtPacket(1000, 10, 10 + 48 * 629, 48), 1000u + 23500800u);
    const uint64_t wrap = 600ULL << 32;
    EXPECT_EQ(PcrAtPacket(wrap - 100, 0, 1, 48), 678u);
    // A packet before the reference wraps the other way instead of going negative.
    EXPECT_EQ(PcrAtPacket(100, 1, 0, 48), wrap + 100 - 778);
    EXPECT_EQ(PcrAtPacket(100, 0, 1, 0), kNoPcr);
}

}  // namespace
}  // namespace plexor
