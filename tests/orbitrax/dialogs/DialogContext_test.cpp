/*
 * Runs dialogs through a complete CApplication rather than on their own. A test scripts what the
 * user does in a dialog and posts a menu command; the main window's queue passes it to
 * CDialogCommands, which opens the scripted dialog with the context of the application. The test
 * then reads the result from the instrument, the document or the face. Two further tests look at
 * helpers of the context: when ignoring DVALID is offered, and how board versions are read from
 * the card.
 */
#include "orbitrax/dialogs/DialogContext.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "orbitrax/app/CApplication.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/dialogs/COthersDialog.h"
#include "orbitrax/dialogs/CPcrInaccuracyDialog.h"
#include "orbitrax/dialogs/CPcrInitialDialog.h"
#include "platform/Uptime.h"
#include "tests/orbitrax/app/FakeFrameFace.h"
#include "tests/orbitrax/app/FakeHardware.h"
#include "tests/orbitrax/dialogs/DialogsTestSupport.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace orbitrax::dialogs {
namespace {

namespace fs = std::filesystem;

// The face's dialogs as the window face has them, over a scripted seam: the frame's menus hand a dialog
// command to them, and they run it against the application's instrument with the application's context.
class FaceDialogs : public UserDialogs {
public:
    void OpenDialog(uintptr_t command) override {
        // The command handler reports through this flag whether it knew the command, so a menu
        // entry without a dialog fails the test here.
        bool handled = false;
        commands->Handle(CommandMessage(command), handled);
        EXPECT_TRUE(handled) << command;
    }
    std::unique_ptr<CDialogCommands> commands;
};

class DialogContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the template must be a writable
        // array.
        char tmpl[] = "/tmp/dialog_context_test.XXXXXX";
        m_dir = mkdtemp(tmpl);
        for (const char* sub : {"/config", "/run", "/start"}) fs::create_directories(m_dir + sub);
        // The offset is shared by the whole process. It is set before the application is built,
        // and TearDown returns it to 0 so that later tests are not affected.
        platform::SetUptimeOffsetMilliseconds(1'000'000'000);
        CApplicationOptions o;
        o.configFolder = m_dir + "/config";
        o.runtimeFolder = m_dir + "/run";
        o.startFolder = m_dir + "/start";
        // Waits in the application return at once, which keeps the tests fast.
        o.sleep = [](int) {};
        m_app = std::make_unique<CApplication>(ui, face, hardware, o);
        ASSERT_EQ(m_app->InitInstance(), kAppOk);
        dialogs.commands =
            std::make_unique<CDialogCommands>(m_app->Instrument(), ui, scripted, DialogContextFor(*m_app));
        // The commands need the instrument, so they are made after InitInstance, and the user
        // interface gets the dialogs last because OpenDialog uses the commands without a check.
        ui.SetDialogs(&dialogs);
    }
    void TearDown() override {
        // The commands were built on the instrument and context of the application, so they go
        // before it.
        dialogs.commands.reset();
        m_app->ExitInstance();
        m_app.reset();
        platform::SetUptimeOffsetMilliseconds(0);
        fs::remove_all(m_dir);
    }
    // A menu command as the window posts it, run by the main window's queue.
    void Menu(uintptr_t command) {
        // Post just queues the message; pumping for 0 ms then runs it, so the dialog has opened
        // and closed when Menu returns.
        m_app->MainWindow().Post(CommandMessage(command));
        m_app->MainWindow().PumpFor(std::chrono::milliseconds(0));
    }
    CApplication& App() { return *m_app; }

    // These are handed to the application by reference. Declared before m_app, they are destroyed
    // after it.
    ScriptedUserInterface ui;
    FakeFrameFace face;
    FakeHardware hardware;
    test::ScriptedDialogs scripted;
    FaceDialogs dialogs;

private:
    std::string m_dir;
    std::unique_ptr<CApplication> m_app;
};

TEST_F(DialogContextTest, AMenuCommandOpensItsDialogAndItsOkLandsInTheApplicationsInstrument) {
    // The script stands in for the user, and its return value says whether the dialog was closed
    // with OK. It must be set before Menu, which runs it.
    scripted.pcrInitial = [&](CPcrInitialDialog& d) {
        d.TypeBase("90000");
        return d.Accept(ui);
    };
    Menu(kCmdPcrInitial);
    EXPECT_EQ(App().Instrument().Settings().m_pcrBase, 90000u);
    EXPECT_EQ(scripted.opened, 1);
}

TEST_F(DialogContextTest, OthersDescribesTheOpenFileAgainInTheNewNumberFormat) {
    ::test::TempDir files;
    const std::string clip = files.Write("clip.trp", ::test::ProgrammeAtRate(188 * 1000, 3.0));
    ASSERT_EQ(App().Document()->OpenDataFile(clip), kDocOk);
    EXPECT_EQ(App().Document()->Description().items.at(0).label, "PAT PID:0x0, TblID:0x0, TSID:0x1, Prg:1");
    scripted.others = [&](COthersDialog& d) {
        d.ChooseNumeric(0);  // "Decimal"
        return true;
    };
    Menu(kCmdOther);
    EXPECT_EQ(App().Instrument().Settings().m_numeric, analysis::NumericFormat::Decimal);
    // The file was not opened again, so the labels without 0x show that OK had the description
    // rebuilt.
    EXPECT_EQ(App().Document()->Description().items.at(0).label, "PAT PID:0, TblID:0, TSID:1, Prg:1");
}

TEST_F(DialogContextTest, PcrAccuracyTakesTheTreesItemAndMarksItOnTheFace) {
    ::test::TempDir files;
    ASSERT_EQ(
        App().Document()->OpenDataFile(files.Write("clip.trp", ::test::ProgrammeAtRate(188 * 1000, 3.0))),
        kDocOk);
    Menu(kCmdPcrAccuracy);  // no item under the cursor: nothing opens
    EXPECT_EQ(scripted.opened, 0);
    // The first PID is the one to be stressed; it comes back below as 0x101 in the dialog, the
    // settings and the face.
    App().Menus().SetChosenPcrItem(0x101, 0x100);
    // -1 is no valid PID, so the value 0x101 proves that the script ran.
    int shownPid = -1;
    scripted.pcrInaccuracy = [&](CPcrInaccuracyDialog& d) {
        d.SetAmplitude(270);
        shownPid = d.Applied().pid;
        // This dialog has more than two ways to close, so the script returns a StressChoice
        // instead of a bool.
        return d.Accept(ui) ? StressChoice::Apply : StressChoice::Cancel;
    };
    Menu(kCmdPcrAccuracy);
    EXPECT_EQ(shownPid, 0x101);
    EXPECT_TRUE(App().Instrument().Settings().m_pcrStressOn);
    EXPECT_EQ(App().Instrument().Settings().m_pcrStressPid, 0x101);
    EXPECT_EQ(face.stressPid, 0x101);
}

TEST_F(DialogContextTest, TheRecordInterfaceOffersIgnoreDvalidForTheInputsThatCarryIt) {
    CInstrument& inst = App().Instrument();
    // The first element names std::pair and so fixes the type of the list; the others can then be
    // plain braces.
    for (auto [board, offered] : {std::pair{OptionBoard::Asi, false},
                                  {OptionBoard::UnivIf, true},
                                  {OptionBoard::BncIf, true},
                                  {OptionBoard::Dhei, true},
                                  {OptionBoard::Ieee1394, false},
                                  {OptionBoard::IsdbtModulator, false},
                                  {OptionBoard::Smpte310m, false}}) {
        SCOPED_TRACE(int(board));
        inst.SetOptionBoard(board);
        ASSERT_EQ(inst.SetRecordFromSpi(false), 0);  // the option input
        EXPECT_EQ(IgnoreDvalidOffered(inst), offered);
    }
    // The board is still Smpte310m, refused as the option input just before, so the offer now
    // comes from the SPI input alone.
    inst.SetRecordFromSpi(true);
    EXPECT_TRUE(IgnoreDvalidOffered(inst));
}

TEST(DialogContext, BoardVersionsComeFromTheCardLibrary) {
    CCardHardwareConfig config;
    config.optionBoard = OptionBoard::Asi;
    CCardHardware hardware(config);
    std::string error;
    // The ports are opened before the card, and the card before its versions are read.
    ASSERT_EQ(hardware.OpenPorts(error), 0) << error;
    ASSERT_GE(hardware.Card().OpenCard(), 0);
    uint32_t hw = 0, code = 0;
    ASSERT_EQ(hardware.Card().MainBoardVersions(hw, code), 0);
    // The versions read directly above are the reference: CardBoardVersions must report the same
    // numbers along with the option board.
    const BoardVersions v = CardBoardVersions(hardware.Card());
    EXPECT_EQ(v.mainHardware, hw);
    EXPECT_EQ(v.mainCode, code);
    EXPECT_EQ(v.option, OptionBoard::Asi);
    const CStatusDialog status(v);
    EXPECT_EQ(status.OptionRow().module, "ASI");
    EXPECT_EQ(status.OptionRow().hardware, "03");  // the simulated board's versions
    EXPECT_EQ(status.OptionRow().code, "21");
    hardware.Card().CloseCard();
}

}  // namespace
}  // namespace orbitrax::dialogs
