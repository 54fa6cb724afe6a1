/*
 * Tests the choice of a recording target: medium, size or time, and pre-trigger share. The dialog
 * reaches the outside through the callbacks in its Setup, which ask for free space and announce a
 * change of medium, and Medium stands behind them here. Size and time are tied together by the
 * record rate. Unlike the other values, the medium takes effect at once, so Cancel has to undo it,
 * while the rest waits for Apply.
 */
#include "orbitrax/dialogs/CTargetDialog.h"

#include <gtest/gtest.h>

#include "orbitrax/dialogs/DialogTexts.h"
#include "tests/orbitrax/app/InstrumentFixture.h"

namespace orbitrax::dialogs {
namespace {

constexpr uint64_t kMiB = CTargetDialog::kMiB;

// Both callbacks capture this, so a Medium must stay in place and outlive the dialogs made from
// its Setup. Declaring it before the dialog ensures that.
struct Medium {
    uint64_t ramFree = 64 * kMiB;
    uint64_t diskFree = 0;
    std::vector<bool> told;
    CTargetDialog::Setup Setup(uint64_t rate = 8388608) {
        CTargetDialog::Setup s;
        s.recordRateBps = rate;  // 1 MiB per second
        s.freeSpace = [this](bool ram) { return ram ? ramFree : diskFree; };
        s.setMedium = [this](bool ram) { told.push_back(ram); };
        return s;
    }
};

TEST(TargetDialog, RefusesWhatTheMediumCannotHold) {
    // Without a pre-trigger the medium must hold the size itself. With one it must hold three
    // times the size less the pre-trigger part: 3 x 100 - 50 = 250 MB, and a single byte less is
    // refused with a different text.
    struct Case {
        const char* name;
        int64_t sizeMB;
        int percent;
        uint64_t diskFree;
        const char* refusal;
    } cases[] = {
        {.name = "zero", .sizeMB = 0, .percent = 0, .diskFree = 100 * kMiB, .refusal = kRecordSizeZero},
        {.name = "exactly free", .sizeMB = 1, .percent = 0, .diskFree = kMiB, .refusal = nullptr},
        {.name = "a byte short", .sizeMB = 1, .percent = 0, .diskFree = kMiB - 1, .refusal = kNoSpaceForSize},
        {.name = "3x100-50", .sizeMB = 100, .percent = 50, .diskFree = 250 * kMiB, .refusal = nullptr},
        {.name = "3x100-50 short", .sizeMB = 100, .percent = 50, .diskFree = 250 * kMiB - 1,
         .refusal = kNoSpaceWithPreTrigger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Medium m;
        m.diskFree = c.diskFree;
        InstrumentSettings s;
        CTargetDialog d(s, m.Setup());
        d.SetSizeMB(c.sizeMB);
        d.SetPercent(c.percent);
        const char* refusal = d.Check();
        EXPECT_STREQ(refusal ? refusal : "", c.refusal ? c.refusal : "");
    }
}

TEST(TargetDialog, SizeAndTimeFollowEachOtherThroughTheRecordRate) {
    Medium m;
    m.diskFree = 1000 * kMiB;
    InstrumentSettings s;
    CTargetDialog d(s, m.Setup(2 * 8388608));  // 2 MiB per second
    d.SetSizeMB(100);
    EXPECT_EQ(d.Seconds(), 50);
    // One minute and one second are 61 s, which at 2 MiB per second gives 122 MB.
    d.SetTime(0, 1, 1);
    EXPECT_EQ(d.SizeMB(), 122);
    d.SetPercent(25);
    EXPECT_EQ(d.PreTriggerMB(), 30);        // 122 x 25 / 100, truncated
    EXPECT_EQ(d.PreTriggerSeconds(), 15);   // 61 x 0.25, truncated
    EXPECT_EQ(d.PercentText(), "25%");
    EXPECT_EQ(d.FreeText(), "(1000 MB Free)");
}

TEST(TargetDialog, WithoutLimitTakesTheLargestSizeAndGivesBackTheOpeningOne) {
    Medium m;
    m.diskFree = 300 * kMiB;
    InstrumentSettings s;
    s.m_recordSizeMB = 7;
    CTargetDialog d(s, m.Setup());
    // With percent still 0, the whole free space of 300 MB becomes the size, and the size can no
    // longer be edited.
    d.SetUnlimited(true);
    EXPECT_EQ(d.SizeMB(), 300);
    EXPECT_FALSE(d.SizeEditable());
    d.SetPercent(50);  // 3 x size - size / 2 must fit: 120
    EXPECT_EQ(d.SizeMB(), 120);
    EXPECT_EQ(d.Check(), nullptr);
    // The size of 7 from the opening comes back, not the 120 worked out in between.
    d.SetUnlimited(false);
    EXPECT_EQ(d.SizeMB(), 7);
}

TEST(TargetDialog, TheMediumChangesAtOnceAndCancelPutsItBack) {
    Medium m;
    m.diskFree = 10 * kMiB;
    InstrumentSettings s;  // disk
    CTargetDialog d(s, m.Setup());
    d.ChooseMedium(true);
    EXPECT_EQ(d.FreeBytes(), 64 * kMiB);
    EXPECT_EQ(d.FreeText(), "(64.0 MB Free)");
    d.Cancel();
    // The callback hears of the change to RAM and then of the return to disk.
    EXPECT_EQ(m.told, (std::vector<bool>{true, false}));
}

TEST(TargetDialog, OkStoresEverythingButNotDuringACapture) {
    InstrumentFixture f;
    Medium m;
    m.diskFree = 1000 * kMiB;
    CTargetDialog::Setup setup = m.Setup();
    // Set before the dialog is built, since the constructor receives the setup.
    setup.ignoreDvalidOffered = true;
    CTargetDialog d(f.inst.Settings(), setup);
    d.SetSizeMB(20);
    d.SetPercent(10);
    d.SetBySize(true);
    d.SetIgnoreDvalid(true);
    ASSERT_TRUE(d.Accept(f.ui));

    // A capture may start after Accept, so Apply checks again. It returns an error, shows the
    // message and leaves the stored size at 50.
    f.inst.SetRecording(true);
    EXPECT_EQ(d.Apply(f.inst), kCaptureIsRunning);
    EXPECT_EQ(f.ui.Messages(), std::vector<std::string>{kNotInRecordingChange});
    EXPECT_EQ(f.inst.Settings().m_recordSizeMB, 50);

    f.inst.SetRecording(false);
    // The same dialog still holds its values and can be applied once the capture has ended.
    ASSERT_EQ(d.Apply(f.inst), 0);
    const InstrumentSettings& s = f.inst.Settings();
    EXPECT_EQ(s.m_recordSizeMB, 20);
    EXPECT_EQ(s.m_triggerPercent, 10);
    EXPECT_TRUE(s.m_targetBySize);
    EXPECT_TRUE(s.m_ignoreDvalid);
    // The time was never typed: 20 MB at 1 MiB per second are 20 s.
    EXPECT_EQ(s.m_recordSeconds, 20);
}

}  // namespace
}  // namespace orbitrax::dialogs
