#include "orbitrax/dialogs/DialogContext.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "orbitrax/app/CApplication.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/dialogs/CPcrInitialDialog.h"
#include "platform/Uptime.h"
#include "tests/orbitrax/app/FakeFrameFace.h"
#include "tests/orbitrax/app/FakeHardware.h"
#include "tests/orbitrax/dialogs/DialogsTestSupport.h"

namespace orbitrax::dialogs {
namespace {

namespace fs = std::filesystem;

// The frame's later-parts hook carries the dialog commands: a menu command posted to the main window
// opens the dialog and its OK lands in the instrument.
TEST(DialogContext, TheDialogCommandsApplyToTheApplicationsInstrument) {
    char tmpl[] = "/tmp/dialog_context_test.XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    for (const char* sub : {"/config", "/run", "/start"}) fs::create_directories(dir + sub);
    platform::SetUptimeOffsetMilliseconds(1'000'000'000);
    ScriptedUserInterface ui;
    FakeFrameFace face;
    FakeHardware hardware;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<CDialogCommands> commands;
    {
        CApplicationOptions o;
        o.configFolder = dir + "/config";
        o.runtimeFolder = dir + "/run";
        o.startFolder = dir + "/start";
        o.sleep = [](int) {};
        CApplication app(ui, face, hardware, o);
        ASSERT_EQ(app.InitInstance(), kAppOk);
        commands = std::make_unique<CDialogCommands>(app.Instrument(), ui, dialogs, DialogContextFor(app));
        dialogs.pcrInitial = [&](CPcrInitialDialog& d) {
            d.TypeBase("90000");
            return d.Accept(ui);
        };
        // The window's menus reach the dialogs through their own seam (UserDialogs); these commands are the
        // dialogs' side, run here straight against the application's instrument and context.
        bool handled = false;
        commands->Handle(CommandMessage(kCmdPcrInitial), handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(app.Instrument().Settings().m_pcrBase, 90000u);
        EXPECT_EQ(dialogs.opened, 1);
        commands.reset();
        app.ExitInstance();
    }
    platform::SetUptimeOffsetMilliseconds(0);
    fs::remove_all(dir);
}

TEST(DialogContext, BoardVersionsComeFromTheCardLibrary) {
    CCardHardwareConfig config;
    config.optionBoard = OptionBoard::Asi;
    CCardHardware hardware(config);
    std::string error;
    ASSERT_EQ(hardware.OpenPorts(error), 0) << error;
    ASSERT_GE(hardware.Card().OpenCard(), 0);
    uint32_t hw = 0, code = 0;
    ASSERT_EQ(hardware.Card().MainBoardVersions(hw, code), 0);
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
