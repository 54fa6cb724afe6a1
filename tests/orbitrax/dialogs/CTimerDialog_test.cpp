/*
 * Tests the choice of a start time and the wait for it, with the current time passed in as a
 * number so that no test has to wait.
 */
#include "orbitrax/dialogs/CTimerDialog.h"

#include <gtest/gtest.h>

#include "orbitrax/app/ScriptedUserInterface.h"
#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {
namespace {

TEST(TimerDialog, AMomentInThePastIsRefused) {
    const std::time_t now = LocalMoment{2031, 5, 6, 7, 8, 9}.ToTime();
    CTimerDialog d(now);
    EXPECT_EQ(d.At().hour, 7);
    EXPECT_EQ(d.Check(now), nullptr);  // now itself is not earlier than now
    // One second before now is the smallest step into the past.
    d.SetTime(7, 8, 8);
    EXPECT_STREQ(d.Check(now), kInvalidTime);
    d.SetDate(2031, 5, 7);
    EXPECT_EQ(d.Check(now), nullptr);
    // The next day at 07:08:08 is one day less one second after 07:08:09.
    EXPECT_EQ(d.Start(), now + 86400 - 1);
}

TEST(TimerDialog, WaitingFiresOnceTheStartHasComeAndCancelAsksFirst) {
    CTimerWaitDialog w(true, 1000);
    EXPECT_STREQ(w.ModeText(), "Record Mode");
    EXPECT_FALSE(w.Tick(998));
    EXPECT_FALSE(w.Tick(999));
    EXPECT_TRUE(w.Tick(1000));
    EXPECT_EQ(w.NowText(), LocaleDateTime(1000));
    EXPECT_STREQ(CTimerWaitDialog(false, 0).ModeText(), "Play Mode");

    ScriptedUserInterface ui;
    // Answers are queued before the question is asked. Ok confirms the abort and Cancel keeps the
    // timer waiting.
    ui.QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(CTimerWaitDialog::ConfirmCancel(ui));
    ui.QueueAnswer(Answer::Ok);
    EXPECT_TRUE(CTimerWaitDialog::ConfirmCancel(ui));
    EXPECT_EQ(ui.Questions(), (std::vector<std::string>{kAbortTimer, kAbortTimer}));
}

}  // namespace
}  // namespace orbitrax::dialogs
