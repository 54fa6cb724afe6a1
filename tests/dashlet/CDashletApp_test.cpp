/*
 * Runs the whole application object against a simulated panel, with a recording face and key
 * injector in place of the desktop. Key codes go in through the simulator and come out in m_keys;
 * lamp messages go in through the local link, pass the window's loop and come out as bytes at the
 * simulator. The loop runs on the test's own thread, so a lamp message has its effect only while
 * the test pumps. Each test pairs InitInstance with ExitInstance and then checks the trace or the
 * message boxes.
 */
#include "dashlet/CDashletApp.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "dashlet/DashletMessages.h"
#include "platform/LocalLink.h"
#include "platform/Trace.h"
#include "tests/dashlet/DashletTestSupport.h"
#include "tests/dashlet/PanelSimulator.h"

using namespace dashlet;
using namespace dashlet::test;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<uint8_t>;
// Short waits keep the failure cases quick, since a panel that does not answer costs the full
// answerWait each time.
constexpr PanelTiming kQuick{.answerWait = 300ms, .rtsStep = 1ms, .writeTimeout = 300ms};

class DashletAppTest : public ::testing::Test {
protected:
    // The window is looked up by title within this folder, so a fresh one for each test keeps
    // parallel runs from finding each other's window. mkdtemp writes the final name into its
    // argument, hence the local array.
    void SetUp() override {
        char tmpl[] = "/tmp/dashlet_app_test.XXXXXX";
        m_runtime = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(m_runtime); }

    DashletOptions Options(const std::string& device) const { return {device, m_runtime, kQuick}; }

    // The instrument's side of the link: finds the window by its title and posts to it.
    void PostToWindow(uint32_t msg, uint64_t wParam, int64_t lParam) {
        platform::LocalLinkSender sender;
        // A failed ASSERT returns from this helper only; the calling test carries on and is still
        // marked as failed.
        ASSERT_EQ(sender.Find(kWindowTitle, m_runtime), 0);
        ASSERT_EQ(sender.Post(msg, wParam, lParam), 0);
    }

    // Runs the window's loop until the condition holds.
    template <typename Predicate>
    bool PumpUntil(CDashletApp& app, Predicate done, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // The condition is tested before the first pump, so one that already holds costs nothing.
        // Pumping in 5 ms slices replaces a sleep, which would leave the posted messages
        // unhandled.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            app.MainWindow().PumpFor(5ms);
        }
        return true;
    }

    std::string m_runtime;
    // These recorders belong to the fixture, so they outlive the app that each test creates in its
    // body and can still be read after ExitInstance.
    RecordingUi m_ui;
    RecordingKeys m_keys;
    Outputs m_out;
};

}  // namespace

TEST_F(DashletAppTest, ThePanelIsResetKeysBecomeKeystrokesAndLampMessagesReachThePanel) {
    PanelSimulator panel;
    ASSERT_EQ(panel.Start(), 0);
    CDashletApp app(m_ui, m_keys, m_out.dashletLog, Options(panel.Device()));
    ASSERT_EQ(app.InitInstance(), kDashletRunning);
    EXPECT_TRUE(panel.WaitConfigured(0s));  // the reset finished before the start did

    ASSERT_EQ(panel.Send({0xC0, 0x03, 0xC1, 0x03}), 0);  // the Play key down and up
    // C0 selects press and C1 release, and 03 is F9, so the four bytes give two events.
    EXPECT_EQ(m_keys.WaitFor(2), (std::vector<KeyEvent>{{PanelKey::F9, true}, {PanelKey::F9, false}}));

    PostToWindow(WM_PANEL_LED, 0, 1);  // playback started
    PostToWindow(WM_PANEL_LED, 1, 2);  // recording waits for its trigger
    PostToWindow(WM_PANEL_LED, 2, 1);  // no such lamp
    // The first two messages yield four bytes at once; the last two need a blink tick, so the loop
    // has to be pumped until the timer fires.
    EXPECT_TRUE(PumpUntil(app, [&] { return panel.LampBytes().size() >= 6; }));  // a blink tick included
    // Traced in pairs: 20 08 lights the play lamp, 21 07 is the blink starting dark on the record
    // lamp, and 20 07 is its first tick. The message with wParam 2 adds nothing.
    EXPECT_EQ(panel.LampBytes(), (Bytes{0x20, 0x08, 0x21, 0x07, 0x20, 0x07}));
    EXPECT_EQ(app.Lamps().BlinkingLamp(), kRecordLamp);

    app.ExitInstance();
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(DashletAppTest, APanelThatRefusesItsConfigurationStillGivesKeysAndLamps) {
    // The echo test passes here and only the configuration is answered with an error status, so
    // InitInstance still reports a running program.
    PanelSimulator panel({.configStatus = 0x01});
    ASSERT_EQ(panel.Start(), 0);
    CDashletApp app(m_ui, m_keys, m_out.dashletLog, Options(panel.Device()));
    ASSERT_EQ(app.InitInstance(), kDashletRunning);

    // No C0 comes first: a key code alone after the start counts as a press.
    ASSERT_EQ(panel.Send({0x01}), 0);
    EXPECT_EQ(m_keys.WaitFor(1), (std::vector<KeyEvent>{{PanelKey::F11, true}}));
    PostToWindow(WM_PANEL_LED, 1, 1);
    EXPECT_TRUE(PumpUntil(app, [&] { return panel.LampBytes().size() >= 2; }));
    EXPECT_EQ(panel.LampBytes(), (Bytes{0x20, 0x07}));
    app.ExitInstance();
    // The whole trace is compared, so the failed reset must leave exactly one line and the lamp
    // command none.
    EXPECT_EQ(m_out.Trace(), "9.FrontPanelReset(): configuration error. 0x1\n");
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(DashletAppTest, ASilentPanelDoesNotHoldUpTheStart) {
    PanelSimulator panel({.echo = PanelSimulator::Echo::Silent});
    ASSERT_EQ(panel.Start(), 0);
    CDashletApp app(m_ui, m_keys, m_out.dashletLog, Options(panel.Device()));
    // The limit is 10 x 300 ms = 3 s, far above the two waits expected, so a slow machine does not
    // fail the test while an endless wait would.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(app.InitInstance(), kDashletRunning);
    // Two bounded waits: the discarded byte and the first probe's echo.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10 * kQuick.answerWait);
    PostToWindow(WM_PANEL_LED, 0, 0);
    EXPECT_TRUE(PumpUntil(app, [&] { return panel.LampBytes().size() >= 2; }));
    app.ExitInstance();
    // The number in brackets is the probe's index: the test stops at the first byte without trying
    // the other three.
    EXPECT_EQ(m_out.Trace(), "5.FrontPanelReset(): echo test(0) read error.\n");
}

TEST_F(DashletAppTest, ASecondInstanceIsRefusedAndLeavesTheFirstAndItsPortAlone) {
    PanelSimulator panel;
    ASSERT_EQ(panel.Start(), 0);
    CDashletApp first(m_ui, m_keys, m_out.dashletLog, Options(panel.Device()));
    ASSERT_EQ(first.InitInstance(), kDashletRunning);

    // The second instance gets its own face, so its refusal box cannot be confused with one from
    // the first.
    RecordingUi secondUi;
    CDashletApp second(secondUi, m_keys, m_out.dashletLog, Options(panel.Device()));
    EXPECT_EQ(second.InitInstance(), kDashletAlreadyRunning);
    EXPECT_EQ(secondUi.Boxes(), (std::vector<Box>{{"Dashlet", "Program already exists."}}));
    // Leaving the refused instance must not take down what the first one holds; the checks below
    // depend on that.
    second.ExitInstance();

    EXPECT_EQ(panel.Probes().size(), 4u);  // one echo test only: the second never touched the port
    PostToWindow(WM_PANEL_LED, 0, 1);      // the first still has its window ...
    EXPECT_TRUE(PumpUntil(first, [&] { return panel.LampBytes().size() >= 2; }));
    ASSERT_EQ(panel.Send({0x05}), 0);  // ... and its reader
    EXPECT_EQ(m_keys.WaitFor(1), (std::vector<KeyEvent>{{PanelKey::Esc, true}}));
    first.ExitInstance();
}

TEST_F(DashletAppTest, WithoutAPortTheProgramRunsOnAndLampCommandsAreAttempted) {
    // The path does not exist, so opening fails, yet InitInstance has to return kDashletRunning.
    CDashletApp app(m_ui, m_keys, m_out.dashletLog, Options("/nonexistent/ttyS0"));
    ASSERT_EQ(app.InitInstance(), kDashletRunning);
    PostToWindow(WM_PANEL_LED, 0, 1);
    // There is no simulator to count bytes here, so the traced error is the sign that the lamp
    // message was handled.
    EXPECT_TRUE(
        PumpUntil(app, [&] { return m_out.Trace().find("FrontPanelLED On : error") != std::string::npos; }));
    app.ExitInstance();
    const std::string trace = m_out.Trace();
    EXPECT_NE(trace.find("The panel's port /nonexistent/ttyS0 cannot be opened"), std::string::npos) << trace;
    EXPECT_NE(trace.find("FrontPanelLED On : error\n"), std::string::npos) << trace;
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(DashletAppTest, AnUnpluggedPanelShowsOneErrorAndTheReaderEnds) {
    PanelSimulator panel;
    ASSERT_EQ(panel.Start(), 0);
    CDashletApp app(m_ui, m_keys, m_out.dashletLog, Options(panel.Device()));
    ASSERT_EQ(app.InitInstance(), kDashletRunning);
    panel.Hangup();
    // The box is awaited without pumping, because the reader reports the lost line by itself and
    // not through the window's loop.
    EXPECT_TRUE(Eventually([&] { return !m_ui.Boxes().empty(); }));
    app.MainWindow().PumpFor(100ms);  // a reader spinning on the dead line would show more
    app.ExitInstance();
    EXPECT_EQ(m_ui.Boxes(), (std::vector<Box>{{"Error1", "<CE-1024>"}}));
    EXPECT_NE(m_out.Trace().find("no more keys are read"), std::string::npos);
}

TEST_F(DashletAppTest, OnlyTheLampMessageAndThePanelResetAreTakenFromOtherPrograms) {
    std::mutex mutex;
    int rtsPulses = 0;  // the port is not open: each pulse is traced as not made
    // The sink refers to this test's local mutex and counter, so it has to be removed before the
    // test returns. The lock is there because lines may come from another thread.
    platform::SetTraceSink([&](std::string_view line) {
        std::lock_guard<std::mutex> guard(mutex);
        if (line.find("RTS pulse") != std::string_view::npos) ++rtsPulses;
    });
    auto pulses = [&] {
        std::lock_guard<std::mutex> guard(mutex);
        return rtsPulses;
    };

    CDashletApp app(m_ui, m_keys, m_out.dashletLog, Options("/nonexistent/ttyS0"));
    ASSERT_EQ(app.InitInstance(), kDashletRunning);
    PostToWindow(platform::WM_CLOSE, 0, 0);
    PostToWindow(platform::WM_COMMAND, kCmdExit, 0);
    PostToWindow(platform::WM_COMMAND, kCmdAbout, 0);
    PostToWindow(platform::WM_COMMAND, kCmdResetFrontPanel, 0);  // taken, after the three before it
    // Waiting for the reset's pulse makes the next two checks meaningful: the reset was posted
    // last, so the close, exit and about messages have had their turn and were ignored.
    EXPECT_TRUE(PumpUntil(app, [&] { return pulses() == 1; }));
    EXPECT_FALSE(app.MainWindow().IsStopped());
    EXPECT_EQ(m_ui.Abouts(), 0);

    // The tray's commands come from this program: About, then Exit ends the loop.
    app.MainWindow().Post(platform::WM_COMMAND, kCmdAbout, 0);
    // Posting through the window object instead of the link marks the command as the program's
    // own, so the same kCmdExit that was ignored above now ends Run().
    app.MainWindow().Post(platform::WM_COMMAND, kCmdExit, 0);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(m_ui.Abouts(), 1);
    app.ExitInstance();
    platform::SetTraceSink({});
    platform::EnableTrace(false);
}
