#pragma once
// The instrument on the simulated board as the program runs it (application, frame, document, card),
// with the command set over the in-memory driver: the remote handlers send their window messages to the
// application's main window, owned by the test's thread, so they are handled at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hwsim/StreamPort.h"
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
#include "tests/orbitrax/engine/RecordStreamFixture.h"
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

// No errors; the -200 error of a handler with its text, as the queue shows it.
inline const std::vector<std::string> kNone;
inline std::vector<std::string> Err(const char* text)
{
    return {std::string("-200,\"Execution error,") + text + "\""};
}

// One row of a command table: the message, its responses, the error queue after it.
struct Case {
    const char* message = "";
    std::vector<std::string> replies = {};
    std::vector<std::string> errors = {};
};

template <typename Cases>
void RunCaseList(Session& s, const Cases& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(s.Send({c.message}), c.replies);
        EXPECT_EQ(s.Errors(), c.errors);
    }
}
inline void RunCases(Session& s, std::initializer_list<Case> cases) { RunCaseList(s, cases); }
inline void RunCases(Session& s, const std::vector<Case>& cases) { RunCaseList(s, cases); }

// The simulated board with its record (and play) port.
inline CCardHardwareConfig WithPorts(const std::string& recordPipe, const std::string& play = "null")
{
    CCardHardwareConfig c;
    c.recordPort = "pipe:" + recordPipe;
    c.playPort = play;
    return c;
}

// An engine with a 1 MiB RAM buffer, for the RAM refusals that come before any start (the machine may
// not lock the real buffer's hundreds of MiB).
class SmallRamEngine : public NullInstrumentEngine {
public:
    uint8_t* RamBufferData(uint64_t& size) override
    {
        size = m_buffer.size();
        return m_buffer.data();
    }
    bool HasRamBuffer() const override { return true; }

private:
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(1 << 20);
};

// The record input: the numbered test stream pushed into an in-process pipe port at a steady rate, as
// an encoder would send it, until the feeder goes.
class InputFeeder {
public:
    InputFeeder(const std::string& pipe, uint64_t bytesPerSecond) : m_pipe(hwsim::Pipe::Get(pipe))
    {
        m_thread = std::thread([this, bytesPerSecond] {
            const uint64_t chunk = bytesPerSecond / 100;
            while (!m_stop) {
                const std::vector<uint8_t> data = recordtest::StreamBytes(m_offset, chunk);
                m_pipe->Push(data.data(), data.size());
                m_offset += chunk;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~InputFeeder()
    {
        m_stop = true;
        m_thread.join();
    }
    uint64_t Fed() const { return m_offset; }

private:
    std::shared_ptr<hwsim::Pipe> m_pipe;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_offset{0};
    std::thread m_thread;
};

struct Rig {
    test::TempDir dir;
    std::string drive = dir.Path() + "/e";
    ScriptedUserInterface ui;
    LockoutFace face;
    CCardHardware hardware;
    std::vector<std::string> remoteErrors;
    std::unique_ptr<CApplication> app;

    explicit Rig(CCardHardwareConfig config = {}) : hardware(std::move(config))
    {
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
    // Serves the main window for a while, or until `done`: the engine's messages are handled here.
    bool PumpUntil(const std::function<bool()>& done, int ms = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            app->MainWindow().PumpFor(std::chrono::milliseconds(5));
        }
        return true;
    }
};

}  // namespace remotetest
