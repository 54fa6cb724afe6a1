#pragma once
// The instrument on the simulated board as the program runs it (application, frame, document, card),
// with the command set over the in-memory driver: the remote handlers send their window messages to the
// application's main window, owned by the test's thread, so they are handled at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "orbitrax/KestrelSrc/cp.h"
#include "orbitrax/KestrelSrc/memdriver.h"
#include "orbitrax/KestrelSrc/parsetree.h"
#include "orbitrax/KestrelSrc/statushand.h"
#include "orbitrax/Remote/commands/CommandTables.h"
#include "orbitrax/Remote/commands/OptionCommandSets.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/app/CApplication.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "platform/DriveMap.h"
#include "platform/Uptime.h"
#include "tests/orbitrax/app/FakeFrameFace.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace remotetest {

class LockoutFace : public FakeFrameFace {
public:
    void ShowRemoteBar(bool connected) override { remoteBar.push_back(connected); }
    void ShowRemoteLockout(bool on) override { lockout.push_back(on); }
    std::vector<bool> remoteBar;
    std::vector<bool> lockout;
};

// One command session (tree, status, in-memory driver) on an instrument.
struct Session {
    kestrel::ParseTree tree;
    kestrel::StatusHandler status;
    kestrel::MemDriver driver;
    orbitrax::RemoteHost host;
    kestrel::CommandProcessor cp{tree, status, driver};

    Session(CInstrument& inst, platform::MessageQueue* window) : host(inst) {
        host.window = window;
        host.mainBoardVersions = [] { return orbitrax::BoardVersions{1, 2}; };
        failures = orbitrax::LoadCommandTables(tree, inst.OptionBoard());
        cp.setContext(&host);
    }
    // Each text one message; the responses of all of them.
    std::vector<std::string> Send(std::initializer_list<std::string_view> messages) {
        driver.responses.clear();
        driver.clearInput();
        for (auto m : messages) driver.feedMessage(m);
        cp.run();
        return driver.responses;
    }
    std::string Query(std::string_view message) {
        const auto r = Send({message});
        return r.empty() ? std::string("<none>") : r.front();
    }
    // The error queue drained, each as :SYSTem:ERRor? shows it (code,"text").
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        while (status.queueCount()) {
            const kestrel::ErrorInfo e = status.takeOldest();
            std::string text = kestrel::scpiErrorText(e.code);
            if (e.message) text += std::string(",") + e.message;
            out.push_back(std::to_string(e.code) + ",\"" + text + "\"");
        }
        return out;
    }

    std::vector<orbitrax::TableFailure> failures;
};

// One row of a command table: the message, its responses, the error queue after it.
struct Case {
    const char* message = "";
    std::vector<std::string> replies = {};
    std::vector<std::string> errors = {};
};

inline void RunCases(Session& s, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(s.Send({c.message}), c.replies);
        EXPECT_EQ(s.Errors(), c.errors);
    }
}

struct Rig {
    test::TempDir dir;
    std::string drive = dir.Path() + "/e";
    ScriptedUserInterface ui;
    LockoutFace face;
    CCardHardware hardware;
    std::vector<std::string> remoteErrors;
    std::unique_ptr<CApplication> app;

    // The simulated board with the configuration's option board fitted.
    explicit Rig(CCardHardwareConfig config = {}) : hardware(std::move(config)) {
        for (const char* sub : {"/config", "/run", "/start", "/e"})
            std::filesystem::create_directories(dir.Path() + sub);
        platform::Drives().SetDrive('E', drive);
        platform::SetUptimeOffsetMilliseconds(1'000'000'000);
        std::string error;
        EXPECT_EQ(hardware.OpenPorts(error), 0) << error;
        CApplicationOptions o;
        o.configFolder = dir.Path() + "/config";
        o.runtimeFolder = dir.Path() + "/run";
        o.startFolder = dir.Path() + "/start";
        o.frontPanel = false;
        o.sleep = [](int) {};
        o.remoteError = [this](const std::string& text) { remoteErrors.push_back(text); };
        app = std::make_unique<CApplication>(ui, face, hardware, o);
        EXPECT_EQ(app->InitInstance(), kAppOk);
        app->Instrument().SetSleep([](int) {});
    }
    ~Rig() {
        app->ExitInstance();
        app.reset();
        platform::Drives().SetDrive('E', "");
        platform::SetUptimeOffsetMilliseconds(0);
    }
    CInstrument& Inst() { return app->Instrument(); }
    Session NewSession() { return Session(app->Instrument(), &app->MainWindow()); }
    // A TS file of about a second at 4 Mbit/s on drive E.
    std::string WriteClip(const std::string& name = "clip.ts") {
        return dir.Write("e/" + name, test::ProgrammeAtRate(188 * 2000, 4.0));
    }
};

}  // namespace remotetest
