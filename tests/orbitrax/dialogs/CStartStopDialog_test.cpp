/*
 * Tests the choice of a start and a stop position within a recording. Positions are counted in the
 * unit of the settings, checked against the last position and a minimum length, and converted to
 * seconds through the rate m_rateNum / m_rateDen x 27 Mbit/s. The slider, the typed positions and
 * the typed seconds all change the same start and stop, which Apply then stores in the instrument.
 */
#include "orbitrax/dialogs/CStartStopDialog.h"

#include <gtest/gtest.h>

#include "orbitrax/dialogs/DialogTexts.h"
#include "tests/orbitrax/app/InstrumentFixture.h"

namespace orbitrax::dialogs {
namespace {

TEST(StartStopDialog, ChecksTheStopAndTheLengthInEachUnit) {
    // The minimum length depends on the unit: 500 packets, 2 super frames or 104000 bytes, and
    // exactly that length passes. 600 to 600 is also too short, but reports that the stop is not
    // above the start, so that check comes before the length.
    struct Case {
        PositionUnit unit;
        uint64_t start, stop, last;
        const char* refusal;
    } cases[] = {
        {.unit = PositionUnit::Packets, .start = 0, .stop = 499, .last = 10000, .refusal = kLengthOutOfLimits},
        {.unit = PositionUnit::Packets, .start = 0, .stop = 500, .last = 10000, .refusal = nullptr},
        {.unit = PositionUnit::Packets, .start = 0, .stop = 10001, .last = 10000, .refusal = kStopOutOfRange},
        {.unit = PositionUnit::Packets, .start = 600, .stop = 600, .last = 10000, .refusal = kStopNotAboveStart},
        {.unit = PositionUnit::SuperFrames, .start = 3, .stop = 4, .last = 100, .refusal = kLengthOutOfLimits},
        {.unit = PositionUnit::SuperFrames, .start = 3, .stop = 5, .last = 100, .refusal = nullptr},
        {.unit = PositionUnit::Bytes, .start = 0, .stop = 103999, .last = 1000000, .refusal = kLengthOutOfLimits},
        {.unit = PositionUnit::Bytes, .start = 0, .stop = 104000, .last = 1000000, .refusal = nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.stop));
        InstrumentSettings s;
        s.m_positionUnit = c.unit;
        s.m_lastPos = c.last;
        CStartStopDialog d(s);
        d.SetStart(c.start);
        d.SetStop(c.stop);
        const char* refusal = d.Check();
        EXPECT_STREQ(refusal ? refusal : "", c.refusal ? c.refusal : "");
    }
}

TEST(StartStopDialog, SliderResetAndTimesFollowThePositions) {
    InstrumentSettings s;
    s.m_lastPos = 10000;
    s.m_stopPos = 10000;
    s.m_rateNum = 188 * 8;  // 188 x 8 x 27 Mbit/s / 27: one packet of 188 bytes per microsecond...
    s.m_rateDen = 27;       // ... so 10000 packets take 0.01 s
    CStartStopDialog d(s);
    EXPECT_STREQ(d.CountFormatText(), "Packets");
    // This switch decides which end the slider moves. Its value is a percentage of the last
    // position: 40 gives 4000 of 10000.
    d.SetMovingStop(true);
    d.MoveSlider(40);
    EXPECT_EQ(d.Stop(), 4000u);
    d.SetMovingStop(false);
    d.MoveSlider(50);
    EXPECT_EQ(d.Start(), 5000u);
    d.SetStop(3000);  // below the start: the start comes down to it
    EXPECT_EQ(d.Start(), 3000u);
    EXPECT_EQ(d.PercentOf(d.Stop()), 30);
    d.Reset();
    EXPECT_EQ(d.Start(), 0u);
    EXPECT_EQ(d.Stop(), 10000u);

    InstrumentSettings slow;
    slow.m_lastPos = 1000000;
    slow.m_rateNum = 1;  // 27 Mbit/s: 188 bytes x 8 / 27e6
    CStartStopDialog t(slow);
    EXPECT_EQ(t.SecondsOf(1000000), 56);  // 55.70 s rounds to 56
    t.SetStopSeconds(10);
    // 10 s at 27 Mbit/s are 270000000 bits; divided by 1504 bits per packet that is 179521.27, cut
    // to whole packets.
    EXPECT_EQ(t.Stop(), 179521u);
}

TEST(StartStopDialog, OkStoresThePositionsTheFormatAndAsksForARamReload) {
    InstrumentFixture f;
    // The last position must be at least 4000, or the stop typed below would be refused.
    f.inst.SetLastPos(5000);
    // Cleared first, so that the flag found set at the end must come from Apply.
    f.inst.SetRamReload(false);
    CStartStopDialog d(f.inst.Settings());
    d.SetTimeFormat(true);
    d.SetStart(100);
    d.SetStop(4000);
    ASSERT_TRUE(d.Accept(f.ui));
    ASSERT_EQ(d.Apply(f.inst), 0);
    EXPECT_EQ(f.inst.Settings().m_startPos, 100u);
    EXPECT_EQ(f.inst.Settings().m_stopPos, 4000u);
    EXPECT_EQ(f.inst.Settings().m_positionFormat, PositionFormat::Time);
    EXPECT_TRUE(f.inst.RamReload());
}

}  // namespace
}  // namespace orbitrax::dialogs
