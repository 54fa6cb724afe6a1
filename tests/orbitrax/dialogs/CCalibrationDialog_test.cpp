/*
 * Exercises the calibration dialog and the password dialog that guards it. Opening the calibration
 * dialog stops play, puts the card into calibration mode, loads its stored values and shows
 * channel 13; changes and channel steps then store to the card, and Save or Cancel asks the user
 * before leaving the mode. The fake card logs most calls in order, so the tests can check the
 * sequence as well as the results. The password tests cover both the dialog and the stored hash
 * form it is given.
 */
#include "orbitrax/dialogs/CCalibrationDialog.h"

#include <gtest/gtest.h>

#include <map>

#include "orbitrax/app/PasswordHash.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "orbitrax/dialogs/CCalibrationPasswordDialog.h"
#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {
namespace {

// A calibration card with the modulator's value limits.
class FakeCalibration : public IIsdbtCalibration {
public:
    int EnterCalibration() override { return Log("enter", enterResult); }
    int ExitCalibration() override { return Log("exit", exitResult); }
    int LoadFromNvram() override { return Log("load", loadResult); }
    int SaveToNvram() override { return Log("save", 0); }
    // Takes iCoarse from 0 to 15 and qOffset from -1023 to 1023 and checks no other field. A
    // refused value returns a negative code before the assignment, so the values held for the
    // channel stay as they were.
    int Store(int channel, const DacValues& v) override {
        if (v.iCoarse < 0 || v.iCoarse > 15) return Log("store-refused", -23998);
        if (v.qOffset < -1023 || v.qOffset > 1023) return Log("store-refused", -23993);
        values[channel] = v;
        return Log("store " + std::to_string(channel), 0);
    }
    // Reading a channel that was never set creates it with default values. This call is not
    // logged, so it doesn't appear in the expected call lists.
    int Values(int channel, DacValues& out) override {
        out = values[channel];
        return 0;
    }
    int SetCalSignal(bool on) override { return Log(on ? "signal on" : "signal off", 0); }

    // Records the call and hands rc back, which lets an override log and return in one statement.
    int Log(const std::string& what, int rc) {
        calls.push_back(what);
        return rc;
    }
    std::map<int, DacValues> values;
    std::vector<std::string> calls;
    int enterResult = 0, exitResult = 0, loadResult = 0;
};

TEST(CalibrationDialog, OpeningStopsPlayEntersAndShowsChannel13OrSaysWhyNot) {
    FakeCalibration card;
    // A value unlike the default shows that the dialog took its data from the card.
    card.values[13].iFine = 99;
    ScriptedUserInterface ui;
    CCalibrationDialog d(card, ui);
    bool stopped = false;
    d.Open([&] { stopped = true; });
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(d.ValuesShown());
    EXPECT_EQ(d.Channel(), 13);
    EXPECT_EQ(d.Values().iFine, 99);

    FakeCalibration refusing;
    refusing.enterResult = -1;
    CCalibrationDialog r(refusing, ui);
    // The callback that stops play may be left out.
    r.Open();
    EXPECT_FALSE(r.ValuesShown());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kMsgEnterCal});
}

TEST(CalibrationDialog, ARefusedValueShowsItsMessageAndKeepsTheCardsValue) {
    FakeCalibration card;
    card.values[13].iCoarse = 4;
    ScriptedUserInterface ui;
    CCalibrationDialog d(card, ui);
    d.Open();
    // 16 is one above the card's limit. The dialog shows the message for this field and goes back
    // to the card's 4; the edge value 15 is then accepted.
    d.Change(CCalibrationDialog::kICoarse, 16);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kMsgICoarse});
    EXPECT_EQ(d.Values().iCoarse, 4);
    EXPECT_EQ(card.values[13].iCoarse, 4);
    d.Change(CCalibrationDialog::kICoarse, 15);
    EXPECT_EQ(card.values[13].iCoarse, 15);
    // A code without a text of its own gets the general one.
    EXPECT_STREQ(CalibrationErrorText(-1), kCalErrorOccurred);
}

TEST(CalibrationDialog, ChannelStepsWrapAndStoreTheOldChannelFirst) {
    FakeCalibration card;
    card.values[62].qFine = 7;
    ScriptedUserInterface ui;
    CCalibrationDialog d(card, ui);
    d.Open();
    // Channels run from 13 to 62 and wrap at both ends. Opening logs "enter" and "load", stepping
    // back from 13 stores 13 and shows 62, and stepping on from 62 stores 62 and shows 13 again.
    d.Previous();
    EXPECT_EQ(d.Channel(), 62);
    EXPECT_EQ(d.Values().qFine, 7);
    d.Next();
    EXPECT_EQ(d.Channel(), 13);
    EXPECT_EQ(card.calls, (std::vector<std::string>{"enter", "load", "store 13", "store 62"}));
}

TEST(CalibrationDialog, SaveAndCancelAskFirstAndStayOpenOnAFailedExit) {
    FakeCalibration card;
    ScriptedUserInterface ui;
    CCalibrationDialog d(card, ui);
    d.Open();
    // Each queued answer serves one question. Refusing the question keeps the dialog open, and so
    // does a card that fails to leave calibration mode after an Ok; only the second case adds a
    // message.
    ui.QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(d.Save());
    ui.QueueAnswer(Answer::Ok);
    card.exitResult = -1;
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kMsgExitCal});
    card.exitResult = 0;
    ui.QueueAnswer(Answer::Ok);
    EXPECT_TRUE(d.Save());
    EXPECT_EQ(ui.Questions().back(), kAskSaveCal);
    ui.QueueAnswer(Answer::Ok);
    EXPECT_TRUE(d.Cancel());
    EXPECT_EQ(ui.Questions().back(), kAskExitWithoutSave);
    // Cancel ends by loading from NVRAM, which replaces unsaved values on the card with the stored
    // ones.
    EXPECT_EQ(card.calls.back(), "load");
}

// A card that never went into calibration mode (no card, or a card that refused) would answer every
// "leave calibration mode" with a failure and keep the dialog open for good.
TEST(CalibrationDialog, ACardThatNeverEnteredCalibrationModeLetsTheDialogClose) {
    FakeCalibration refusing;
    refusing.enterResult = -1;
    ScriptedUserInterface ui;
    CCalibrationDialog d(refusing, ui);
    d.Open();
    // None of these three actions may reach the card, since it never entered calibration mode. The
    // call list at the end holds nothing but "enter", so neither Cancel nor Save tried to leave
    // the mode.
    d.Change(CCalibrationDialog::kICoarse, 3);
    d.Next();
    d.SetCalSignal(true);
    ui.QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(d.Cancel());  // the question is still asked
    ui.QueueAnswer(Answer::Ok);
    EXPECT_TRUE(d.Cancel());
    EXPECT_TRUE(d.Save());
    EXPECT_EQ(refusing.calls, std::vector<std::string>{"enter"});
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kMsgEnterCal});
}

TEST(CalibrationPasswordDialog, OnlyTheExactPasswordOpens) {
    ScriptedUserInterface ui;
    CCalibrationPasswordDialog d(kDefaultCalibrationPasswordHash);  // the delivered password
    // Near misses: nothing typed, other letter case, a trailing space and a missing last
    // character. Each adds one message, hence the 4 below, and the same dialog still accepts the
    // right text afterwards.
    for (const char* wrong : {"", "VQM825HSD", "vqm825hsd ", "vqm825hs"}) {
        d.Type(wrong);
        EXPECT_FALSE(d.Accept(ui)) << wrong;
    }
    EXPECT_EQ(ui.Messages().size(), 4u);
    EXPECT_EQ(ui.Messages().front(), kPasswordWrong);
    d.Type("vqm825hsd");
    EXPECT_TRUE(d.Accept(ui));
}

// The setting holds a salted hash: another password stored there opens instead of the delivered one, and
// a stored form that cannot be read (hand-edited, cut short, a plain text) opens for nothing.
TEST(CalibrationPasswordDialog, TheStoredHashDecides) {
    const std::string stored = HashPassword("new-secret", "0123456789abcdef", 1000);
    // rfind with position 0 is a test for the prefix. The stored form is algorithm, iteration
    // count, salt and hash, separated by "$"; the salt is written in hex, so its 16 characters
    // take 32 digits.
    ASSERT_EQ(stored.rfind("pbkdf2-sha256$1000$30313233343536373839616263646566$", 0), 0u) << stored;
    EXPECT_TRUE(PasswordMatches("new-secret", stored));
    EXPECT_FALSE(PasswordMatches("vqm825hsd", stored));
    // The unreadable forms are a plain text, an empty one, a hash two digits short, an extra
    // field, an iteration count of zero, one that is far too large, another algorithm and a salt
    // that is not hex.
    for (const std::string& unreadable :
         {std::string("vqm825hsd"), std::string(""), stored.substr(0, stored.size() - 2), stored + "$00",
          std::string("pbkdf2-sha256$0$00$") + std::string(64, '0'),
          std::string("pbkdf2-sha256$99999999$00$") + std::string(64, '0'),
          std::string("md5$1000$00$") + std::string(64, '0'), std::string("pbkdf2-sha256$1000$zz$") + std::string(64, '0')}) {
        SCOPED_TRACE(unreadable);
        EXPECT_FALSE(PasswordMatches("vqm825hsd", unreadable));
        // The empty password is tried as well, so that a failed parse can't pass for a match with
        // nothing.
        EXPECT_FALSE(PasswordMatches("", unreadable));
    }
    ScriptedUserInterface ui;
    CCalibrationPasswordDialog d(stored);
    d.Type("new-secret");
    EXPECT_TRUE(d.Accept(ui));
    d.Type("vqm825hsd");
    EXPECT_FALSE(d.Accept(ui));
}

}  // namespace
}  // namespace orbitrax::dialogs
