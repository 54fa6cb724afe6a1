/*
 * Drives the dialog for the PSYNC interval and the DVALID width without any window. The table
 * passes pairs of values to Check and compares the refusal. The second test ticks the boxes, types
 * values, accepts, applies, and reads the result back from the instrument.
 */
#include "orbitrax/dialogs/CNonTsSyncDialog.h"

#include <gtest/gtest.h>

#include "orbitrax/dialogs/DialogTexts.h"
#include "tests/orbitrax/app/InstrumentFixture.h"

namespace orbitrax::dialogs {
namespace {

TEST(NonTsSyncDialog, ChecksInTheirOrder) {
    // 15/300 breaks both limits and must report the interval, which fixes the order. 188/200 is
    // within both limits but the width exceeds the interval, while 188/188 passes because equal
    // values are allowed.
    struct Case {
        int64_t interval, width;
        const char* refusal;
    } cases[] = {
        {.interval = 15, .width = 300, .refusal = kPsyncIntervalOutOfLimits},
        {.interval = 256, .width = 16, .refusal = kPsyncIntervalOutOfLimits},
        {.interval = 255, .width = 15, .refusal = kDvalidWidthOutOfLimits},
        {.interval = 188, .width = 200, .refusal = kIntervalBelowWidth},
        {.interval = 188, .width = 188, .refusal = nullptr},
        {.interval = 16, .width = 16, .refusal = nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + "/" + std::to_string(c.width));
        CNonTsSyncDialog d(InstrumentSettings{});
        d.SetInterval(c.interval);
        d.SetWidth(c.width);
        const char* refusal = d.Check();
        EXPECT_STREQ(refusal ? refusal : "", c.refusal ? c.refusal : "");
    }
}

TEST(NonTsSyncDialog, EnablingFollowsTheBoxesAndOkStoresAllWithNonTsSync) {
    InstrumentFixture f;
    CNonTsSyncDialog d(f.inst.Settings());
    EXPECT_FALSE(d.IntervalEnabled());
    // DVALID alone leaves the width disabled; it opens once PSYNC is on too.
    d.SetDvalidOn(true);
    EXPECT_FALSE(d.WidthEnabled());
    d.SetPsyncOn(true);
    EXPECT_TRUE(d.IntervalEnabled());
    EXPECT_TRUE(d.WidthEnabled());
    d.SetInterval(100);  // below the stored width of 188: the interval goes in first
    d.SetWidth(50);
    ASSERT_TRUE(d.Accept(f.ui));
    ASSERT_EQ(d.Apply(f.inst), 0);
    const InstrumentSettings& s = f.inst.Settings();
    EXPECT_TRUE(s.m_psyncOn);
    EXPECT_EQ(s.m_psyncInterval, 100);
    EXPECT_TRUE(s.m_dvalidOn);
    EXPECT_EQ(s.m_dvalidWidth, 50);
    EXPECT_EQ(s.m_sync, PlaySync::NonTs);
}

}  // namespace
}  // namespace orbitrax::dialogs
