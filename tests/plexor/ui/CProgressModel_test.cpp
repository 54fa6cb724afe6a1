/*
 * Checks the two things the progress display derives from a run: a percentage that moves in coarse
 * steps, and a remaining time that is rounded up to one unit.
 */
#include "plexor/ui/CProgressModel.h"

#include <gtest/gtest.h>

namespace plexor::ui {
namespace {

TEST(ProgressModel, TheBarMovesInStepsOfTwoPercent) {
    struct Case {
        uint32_t total, done;
        int percent;
    };
    const Case cases[] = {
        {1000, 19, 0}, {1000, 20, 2}, {1000, 39, 2}, {1000, 1000, 100}, {1000, 2000, 100},
        {49, 1, 2}, {49, 10, 20}, {30, 29, 96},  // under 50 super-frames: 100 / total per super-frame
    };
    // With 1000 super-frames a step is 20 of them, so 39 still shows 2. With 30, the product is
    // taken before the division: 29 * 100 / 30 gives 96.
    for (const auto& c : cases) {
        CProgressModel m(c.total);
        m.Update(c.done, 1.0);
        EXPECT_EQ(m.Percent(), c.percent) << c.total << "/" << c.done;
    }
}

TEST(ProgressModel, RemainingTimeTexts) {
    struct Case {
        uint64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "1 Second Remaining"},    {1, "2 Seconds Remaining"},   {58, "59 Seconds Remaining"},
        {59, "1 Minute Remaining"},   {60, "2 Minutes Remaining"},  {3539, "59 Minutes Remaining"},
        {3540, "1 Hour Remaining"},   {3599, "1 Hour Remaining"},   {3600, "2 Hours Remaining"},
        {7300, "3 Hours Remaining"},
    };
    // One second is added, then the result is rounded up to its unit: 60 becomes 61 seconds and so
    // 2 minutes.
    for (const auto& c : cases) EXPECT_EQ(CProgressModel::RemainingText(c.seconds), c.text) << c.seconds;

    CProgressModel m(100);
    m.Update(10, 4.9);
    EXPECT_EQ(m.Remaining(), "");  // not before five seconds
    m.Update(10, 10.0);            // 90 left at one a second
    EXPECT_EQ(m.Remaining(), "2 Minutes Remaining");
    m.Complete();
    EXPECT_EQ(m.Percent(), 100);
}

}  // namespace
}  // namespace plexor::ui
