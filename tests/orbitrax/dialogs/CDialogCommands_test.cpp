/*
 * Tests the object that turns menu commands into dialogs. Each test scripts the dialogs it expects
 * as functions standing in for the user, sends a command through Handle and then checks the
 * instrument, the messages shown and whatever was posted to the main window. A scripted function
 * that returns false acts as Cancel, and what true leads to depends on the dialog. Surroundings
 * such as the data file, the time, the cursor's PID and the measured rate come in through the
 * hooks of a context, so each test can fix them.
 */
#include "orbitrax/dialogs/CDialogCommands.h"

#include <gtest/gtest.h>

#include "orbitrax/app/CommandTable.h"
#include "orbitrax/dialogs/C1394ConnectDialog.h"
#include "orbitrax/dialogs/CCalibrationDialog.h"
#include "orbitrax/dialogs/CCalibrationPasswordDialog.h"
#include "orbitrax/dialogs/CClockDialog.h"
#include "orbitrax/dialogs/CDefaultClockDialog.h"
#include "orbitrax/dialogs/CIsdbDialog.h"
#include "orbitrax/dialogs/COthersDialog.h"
#include "orbitrax/dialogs/CPcrInaccuracyDialog.h"
#include "orbitrax/dialogs/CRfParameterDialog.h"
#include "orbitrax/dialogs/CStartStopDialog.h"
#include "orbitrax/dialogs/CTargetDialog.h"
#include "orbitrax/dialogs/CTdtTotDialog.h"
#include "orbitrax/dialogs/CTimerDialog.h"
#include "orbitrax/dialogs/DialogTexts.h"
#include "tests/orbitrax/dialogs/DialogsTestSupport.h"

namespace orbitrax::dialogs {
namespace {

using test::ScriptedDialogs;

// posted is declared before window and so outlives it, which matters because the window's handler
// writes to posted. The handler captures this, so the fixture must not be copied or moved.
struct CommandsFixture : InstrumentFixture {
    CommandsFixture()
        : window([this](const platform::Message& m) -> intptr_t {
              posted.push_back(m);
              return 0;
          }) {
        inst.SetMainWindow(&window);
    }
    // Without fill the context keeps its default hooks, which is how the tests run commands whose
    // surroundings are not provided.
    CDialogCommands Commands(const std::function<void(CDialogCommands::Context&)>& fill = {}) {
        CDialogCommands::Context context;
        if (fill) fill(context);
        return CDialogCommands(inst, ui, dialogs, std::move(context));
    }
    // Also checks that the command was recognised. It goes on after a failure, so the caller still
    // gets the result.
    intptr_t Run(CDialogCommands& c, uintptr_t command) {
        bool handled = false;
        const intptr_t rc = c.Handle(CommandMessage(command), handled);
        EXPECT_TRUE(handled) << command;
        return rc;
    }
    // Delivers what is queued and returns a copy of everything received so far. The list is not
    // cleared, so a second call returns the earlier messages again.
    std::vector<platform::Message> Posted() {
        window.PumpFor(std::chrono::milliseconds(0));
        return posted;
    }

    ScriptedDialogs dialogs;
    std::vector<platform::Message> posted;
    platform::MessageQueue window;
};

TEST(DialogCommands, EachCommandOpensItsDialogAndOthersAreLeftToTheFrame) {
    CommandsFixture f;
    f.inst.SetCurrentFile("/data/a.ts");
    CDialogCommands c = f.Commands([](CDialogCommands::Context& x) {
        x.dataFile = [] { return std::string("/data/a.ts"); };
        x.stressPidAtCursor = [](int& pid, int& pid2) { pid = 0x100, pid2 = 1; };
        x.isdbtInfo = [] {
            // Static, because the dialog gets a pointer that must stay valid after the hook
            // returns.
            static const analysis::IsdbtInfo info;
            return &info;
        };
    });
    const uintptr_t commands[] = {kCmdClock,           kCmdStartStop,     kCmdSyncNonTs,
                                  kCmdPcrInitial,      kCmdPcrAccuracy,   kCmdIsdbtInformation,
                                  kCmdRfParameter,     kCmdRfClockSource, kCmdOther,
                                  kCmdCommunication,   kCmdStatus,        kCmdTimer,
                                  kCmdModulatorChannel};
    for (uintptr_t id : commands) {
        SCOPED_TRACE(id);
        const int before = f.dialogs.opened;
        f.Run(c, id);
        // One more per command, neither none nor a second dialog on top.
        EXPECT_EQ(f.dialogs.opened, before + 1);
    }
    // Starts as true so that Handle has to clear it for a command that isn't its own.
    bool handled = true;
    c.Handle(CommandMessage(kCmdPlay), handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(CDialogCommands::Owns(kCmdStop));
}

// The menus hand these commands to the dialogs by the frame's own list: the two lists are one.
TEST(DialogCommands, OwnEveryDialogCommandOfTheMenus) {
    for (uintptr_t id : DialogCommandIds()) EXPECT_TRUE(CDialogCommands::Owns(id)) << id;
    // The other direction of the check: every 16-bit id is tried, and each one the dialogs own
    // must have a caption in the command table.
    for (uintptr_t id = 0; id < 65536; ++id) {
        if (!CDialogCommands::Owns(id)) continue;
        EXPECT_NE(DialogCommandCaption(id), nullptr) << id;
    }
}

TEST(DialogCommands, ClockOkAppliesAndCancelChangesNothing) {
    CommandsFixture f;
    CDialogCommands c = f.Commands();
    const InstrumentSettings before = f.inst.Settings();
    f.dialogs.clock = [](CClockDialog& d) {
        d.Rate().TypeDenominator("4");
        d.ChooseSource(CClockDialog::Source::ExtSerial);
        return false;  // Cancel
    };
    f.Run(c, kCmdClock);
    // The whole settings are compared, so a change to any field by the cancelled dialog would
    // show.
    EXPECT_EQ(f.inst.Settings(), before);

    f.dialogs.clock = [&f](CClockDialog& d) {
        // The "4" typed before the Cancel is not remembered, either here or in the denominator's
        // partner; the dialog starts again from the instrument.
        EXPECT_EQ(d.Rate().NumeratorText(), "1");  // the current ratio filled in
        d.Rate().TypeDenominator("4");
        d.ChooseSource(CClockDialog::Source::ExtSerial);
        return d.Accept(f.ui);
    };
    EXPECT_EQ(f.Run(c, kCmdClock), 0);
    EXPECT_EQ(f.inst.Settings().m_rateDen, 4u);
    EXPECT_EQ(f.inst.Settings().m_clockSource, ClockSource::ExtSerial);
}

TEST(DialogCommands, TheDefaultRateButtonStoresTheDefaultAtItsOwnOk) {
    CommandsFixture f;
    CDialogCommands c = f.Commands();
    // Runs inside the clock script below: DefaultRate opens this second dialog. Its 1/2 shows up
    // there as 13.5.
    f.dialogs.defaultClock = [&f](CDefaultClockDialog& d) {
        d.Rate().TypeNumerator("1");
        d.Rate().TypeDenominator("2");
        return d.Accept(f.ui);
    };
    f.dialogs.clock = [](CClockDialog& d) {
        d.DefaultRate();
        EXPECT_EQ(d.Rate().RateText(), "13.500000");
        return false;
    };
    f.Run(c, kCmdClock);
    // The inner Ok has already stored the new default, and cancelling the outer dialog does not
    // take it back.
    EXPECT_EQ(f.inst.Settings().m_defaultRateDen, 2u);
    EXPECT_EQ(f.inst.Settings().m_rateDen, 1u);  // the Clock dialog itself was cancelled
}

TEST(DialogCommands, TimerNeedsADataFileAndFiresThePlayCommand) {
    CommandsFixture f;
    std::string file;
    CDialogCommands c = f.Commands([&](CDialogCommands::Context& x) {
        // Captures file by reference, so the assignment further down changes what the second run
        // sees.
        x.dataFile = [&] { return file; };
        x.now = [] { return std::time_t(5000); };
    });
    // With no data file the command counts as handled, but it ends in a message and opens nothing.
    f.Run(c, kCmdTimer);
    EXPECT_EQ(f.ui.Messages(), std::vector<std::string>{kSelectDataFile});
    EXPECT_EQ(f.dialogs.opened, 0);

    file = "/data/a.ts";
    f.dialogs.timer = [](CTimerDialog& d) { return d.Check(5000) == nullptr; };
    // The wait ends at the first tick, as the start time and the tick are both 5000. Play is then
    // posted to the main window and not carried out directly.
    f.dialogs.timerWait = [](CTimerWaitDialog& d) { return d.Tick(5000); };
    f.Run(c, kCmdTimer);
    const std::vector<platform::Message> posted = f.Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, platform::WM_COMMAND);
    EXPECT_EQ(posted[0].wParam, kCmdPlay);
}

TEST(DialogCommands, PcrAccuracyRefusesAnotherPidAndMarksTheAppliedOne) {
    CommandsFixture f;
    std::vector<int> marked;
    int cursorPid = 0x200;
    CDialogCommands c = f.Commands([&](CDialogCommands::Context& x) {
        x.stressPidAtCursor = [&](int& pid, int& pid2) { pid = cursorPid, pid2 = 7; };
        x.markStressPid = [&](int pid, int) { marked.push_back(pid); };
    });
    f.dialogs.pcrInaccuracy = [&f](CPcrInaccuracyDialog& d) {
        d.SetPattern(int(StressPattern::Offset));
        d.SetAmplitude(-27);
        return d.Accept(f.ui) ? StressChoice::Apply : StressChoice::Cancel;
    };
    f.Run(c, kCmdPcrAccuracy);
    EXPECT_TRUE(f.inst.Settings().m_pcrStressOn);
    EXPECT_EQ(f.inst.Settings().m_pcrStressPid, 0x200);
    EXPECT_EQ(f.inst.Settings().m_pcrStressAmplitude, -27);

    cursorPid = 0x300;
    // Stress is still active on 0x200, so a request for 0x300 is refused with a message and the
    // settings stay.
    f.Run(c, kCmdPcrAccuracy);
    EXPECT_EQ(f.ui.Messages(), std::vector<std::string>{kStressOnOtherPid});

    cursorPid = 0x200;
    f.dialogs.pcrInaccuracy = [](CPcrInaccuracyDialog&) { return StressChoice::Undo; };
    f.Run(c, kCmdPcrAccuracy);
    EXPECT_FALSE(f.inst.Settings().m_pcrStressOn);
    // Apply marks the PID and Undo marks -1 for none; the refused attempt in between marks
    // nothing.
    EXPECT_EQ(marked, (std::vector<int>{0x200, -1}));
}

TEST(DialogCommands, OthersOpensIsdbAndTdtTotWhichStoreAtTheirOwnOk) {
    CommandsFixture f;
    CDialogCommands c =
        f.Commands([](CDialogCommands::Context& x) { x.now = [] { return std::time_t(0); }; });
    f.dialogs.isdb = [](CIsdbDialog& d) {
        d.SetConvert(false);
        return true;
    };
    f.dialogs.tdtTot = [](CTdtTotDialog& d) {
        d.ChooseMode(1);
        return true;
    };
    f.dialogs.others = [](COthersDialog& d) {
        d.OpenIsdb();
        d.OpenTdtTot();
        // Cancelling the outer dialog leaves both inner choices stored, since each was applied at
        // its own Ok.
        return false;
    };
    f.Run(c, kCmdOther);
    EXPECT_FALSE(f.inst.Settings().m_isdbtConvert);
    EXPECT_EQ(f.inst.Settings().m_timePacketMode, TimePacketMode::Clock);
}

TEST(DialogCommands, TargetCancelGivesBackTheMedium) {
    CommandsFixture f;
    f.inst.SetRecordMode(true);
    CDialogCommands c =
        f.Commands([](CDialogCommands::Context& x) { x.ramBufferBytes = [] { return uint64_t(1) << 30; }; });
    f.dialogs.target = [](CTargetDialog& d) {
        // Choosing RAM allocates the buffer at once, while the dialog is still open; that is why
        // Cancel has to free it and restore the setting.
        d.ChooseMedium(true);
        return false;
    };
    f.Run(c, kCmdTarget);
    EXPECT_FALSE(f.inst.Settings().m_ramSource);
    EXPECT_TRUE(f.engine.Called("alloc-ram"));
    EXPECT_TRUE(f.engine.Called("free-ram"));
}

TEST(DialogCommands, TargetGivesTheInputTimeToBeMeasuredFirst) {
    CommandsFixture f;
    f.inst.SetRecordMode(true);
    uint64_t rate = 0;
    std::vector<int> waits;
    CDialogCommands c = f.Commands([&](CDialogCommands::Context& x) {
        x.recordRateBps = [&] { return rate; };
        x.wait = [&](int ms) {
            waits.push_back(ms);
            // 8388608 bits per second is one megabyte of 1048576 bytes per second, so the 10 MB
            // set below last 10 seconds. The hook also changes what recordRateBps returns, so the
            // second run finds a known rate.
            rate = 8388608;  // measured meanwhile
        };
    });
    int64_t seconds = -1;
    f.dialogs.target = [&](CTargetDialog& d) {
        d.SetSizeMB(10);
        seconds = d.Seconds();  // at the rate measured during the wait
        return false;
    };
    f.Run(c, kCmdTarget);
    EXPECT_EQ(waits, std::vector<int>{1100});
    EXPECT_EQ(seconds, 10);
    f.Run(c, kCmdTarget);
    EXPECT_EQ(waits.size(), 1u);  // a known rate: no wait
}

TEST(DialogCommands, TheModulatorsChannelDisplayBeepsForTheSpiInputInRecordMode) {
    CommandsFixture f;
    CDialogCommands c = f.Commands();
    f.inst.SetOptionBoard(OptionBoard::IsdbtModulator);
    f.inst.SetRecordMode(true);
    f.inst.SetRecordFromSpi(true);
    // Run still expects the command to be handled: the beep is the answer and no dialog opens.
    f.Run(c, kCmdModulatorChannel);
    EXPECT_EQ(f.dialogs.opened, 0);
    EXPECT_EQ(f.ui.ErrorBeeps(), 1);
    f.inst.SetRecordFromSpi(false);
    f.Run(c, kCmdModulatorChannel);
    EXPECT_EQ(f.dialogs.opened, 1);
}

// Without the option cards' operations the dialogs open and answer as for a card without nodes, or a card
// whose every operation fails.
TEST(DialogCommands, OptionDialogsWithoutTheirCardsOperations) {
    CommandsFixture f;
    CDialogCommands c = f.Commands();
    // No nodes means none can be selected, so Accept fails with the same message as for a missing
    // choice.
    f.dialogs.ieee1394Connect = [&f](C1394ConnectDialog& d) {
        EXPECT_TRUE(d.Nodes().empty());
        EXPECT_FALSE(d.Accept(f.ui));
        return false;
    };
    f.Run(c, kCmdPtoPConnect);
    EXPECT_EQ(f.ui.Messages(), std::vector<std::string>{kSelectInstrument});
    EXPECT_FALSE(f.inst.Ieee1394().Connected());

    // Drops the first dialog's message so that the exact comparison further down sees only the
    // calibration ones.
    f.ui.Clear();
    f.dialogs.calibrationPassword = [&f](CCalibrationPasswordDialog& d) {
        d.Type("vqm825hsd");  // the delivered password
        return d.Accept(f.ui);
    };
    f.dialogs.calibration = [&f](CCalibrationDialog& d) {
        EXPECT_FALSE(d.ValuesShown());
        // Cancel asks its question even though the card never entered calibration mode, so an
        // answer must be waiting.
        f.ui.QueueAnswer(Answer::Ok);
        return d.Cancel();
    };
    f.Run(c, kCmdCalibration);
    EXPECT_EQ(f.ui.Messages(), std::vector<std::string>{kMsgEnterCal});
    // The connect dialog, the password dialog and the calibration dialog that opens after it.
    EXPECT_EQ(f.dialogs.opened, 3);
}

TEST(DialogCommands, RfParameterSetsTheModulatorsChannel) {
    CommandsFixture f;
    CDialogCommands c = f.Commands();
    f.dialogs.rfParameter = [&f](CRfParameterDialog& d) {
        EXPECT_EQ(d.Channel(), 13);
        // The list is indexed from channel 13, so entry 49 is channel 62, the last one.
        d.Choose(62 - 13);
        return d.Accept(f.ui);
    };
    f.Run(c, kCmdRfParameter);
    EXPECT_EQ(f.inst.Modulator().Channel(), 62);
}

}  // namespace
}  // namespace orbitrax::dialogs
