// Start-up against the simulated PCI bus: each driver and board fault gives its message.
#include "orbitrax/app/CCardHardware.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "orbitrax/app/CApplication.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "FakeFrameFace.h"

namespace {

// One start against a simulated bus: the number of main boards and the driver fault go in, the
// result of InitInstance and the text shown come out.
struct Case {
    int mainBoards;
    hwsim::DriverFault fault;
    int result;
    const char* message;  // null: start-up succeeds
};

}  // namespace

// Goes through the real card hardware class, so it covers the path from a bus fault through the
// card's error code to the text, which the application tests with a fake hardware do not reach.
TEST(CardHardware, EachBusFaultShowsItsStartUpMessage) {
    char tmpl[] = "/tmp/cardhardware_test.XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    using hwsim::DriverFault;
    const Case cases[] = {
        // The card library reports a missing or too old driver as "no usable board" (-3).
        {1, DriverFault::DeviceMissing, kAppHardwareFailed, "Main IO board is not installed."},
        {1, DriverFault::OldVersion, kAppHardwareFailed, "Main IO board is not installed."},
        {1, DriverFault::LockFails, kAppHardwareFailed, "Hardware Driver not installed."},
        {1, DriverFault::MissingResources, kAppHardwareFailed, "Hardware Driver not installed."},
        {0, DriverFault::None, kAppHardwareFailed, "Main IO board is not installed."},
        {2, DriverFault::None, kAppHardwareFailed, "More than one Main-IO board are installed."},
        {1, DriverFault::InterruptRefused, kAppHardwareFailed, "Registering Interrupt Handler is fail."},
        {1, DriverFault::None, kAppOk, nullptr},
    };
    for (const auto& c : cases) {
        CCardHardwareConfig config;
        config.mainBoards = c.mainBoards;
        config.fault = c.fault;
        // Each case gets its own simulated bus, so a fault or an open card cannot carry over into
        // the next one.
        CCardHardware hardware(config);
        std::string error;
        // The ports are opened before the application exists; a failure here would be a broken
        // set-up and not the start-up error under test, so it ends the test.
        ASSERT_EQ(hardware.OpenPorts(error), 0) << error;

        CApplicationOptions options;
        options.configFolder = dir + "/config";
        options.runtimeFolder = dir + "/run";
        options.startFolder = dir;
        // With no tries there are no pauses, but the panel still counts as not found. That is why
        // the successful case expects one message and not none.
        options.panelTries = 0;  // no panel, and no waiting for one
        ScriptedUserInterface ui;
        FakeFrameFace face;
        CApplication app(ui, face, hardware, options);
        // The fault is a scoped enum, which has no stream output of its own, so it is printed as
        // an integer.
        EXPECT_EQ(app.InitInstance(), c.result) << c.mainBoards << " " << static_cast<int>(c.fault);
        if (c.message) {
            EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message});
        } else {
            EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Front Panel does not respond."});
            EXPECT_TRUE(hardware.Card().IsOpen());
        }
        app.ExitInstance();
        // Holds in both branches: a failed start leaves no card open, and ExitInstance closes the
        // one a successful start opened.
        EXPECT_FALSE(hardware.Card().IsOpen());
    }
    std::filesystem::remove_all(dir);
}

TEST(CardHardware, TheFittedOptionBoardAndTheCardEngineReachTheInstrument) {
    char tmpl[] = "/tmp/cardhardware_test.XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    CCardHardwareConfig config;
    config.optionBoard = orbitrax::OptionBoard::BncIf;
    CCardHardware hardware(config);
    CApplicationOptions options;
    options.configFolder = dir;
    options.runtimeFolder = dir;
    options.startFolder = dir;
    options.panelTries = 0;
    ScriptedUserInterface ui;
    FakeFrameFace face;
    CApplication app(ui, face, hardware, options);
    ASSERT_EQ(app.InitInstance(), kAppOk);
    EXPECT_EQ(app.Instrument().OptionBoard(), orbitrax::OptionBoard::BncIf);
    InstrumentEngine* engine = hardware.EngineFor(app.Instrument());
    ASSERT_NE(engine, nullptr);
    // EngineFor and the instrument have to name the same object; otherwise settings made on the
    // instrument would not reach this card.
    EXPECT_EQ(&app.Instrument().Engine(), engine);
    app.ExitInstance();
    EXPECT_NE(&app.Instrument().Engine(), engine);  // the card is closed: nothing drives it any more
    std::filesystem::remove_all(dir);
}

TEST(CardHardware, ABadStreamPortIsRefusedBeforeStartUp) {
    CCardHardwareConfig config;
    // The scheme before the colon is not one the ports accept, so OpenPorts returns -1 and fills
    // in the error text without any application being built.
    config.playPort = "carrier-pigeon:1";
    CCardHardware hardware(config);
    std::string error;
    EXPECT_EQ(hardware.OpenPorts(error), -1);
    EXPECT_FALSE(error.empty());
}
