/*
 * Runs the application's start, message loop and exit in a temporary folder, with fakes for the
 * window frame and the hardware and a scripted user interface. A test builds its options, calls
 * InitInstance, posts window messages and pumps them, then checks the boxes shown, the registry,
 * the saved state file and the calls counted by the fakes. The folder and the fakes outlive each
 * CApplication, so a second start in the same test sees what the first one left. For the same
 * reason messages and counters add up until a test clears them.
 */
#include "orbitrax/app/CApplication.h"

#include <gtest/gtest.h>

#include <thread>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "orbitrax/engine/WindowMessages.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "platform/LocalLink.h"
#include "platform/Registry.h"
#include "platform/Uptime.h"
#include "FakeFrameFace.h"
#include "FakeHardware.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/application_test.XXXXXX";
        m_dir = mkdtemp(tmpl);
        for (const char* sub : {"/config", "/run", "/start"}) fs::create_directories(m_dir + sub);
        // 1,000,000,000 ms is about eleven and a half days, far past the time just after boot in
        // which auto play counts down instead of starting at once.
        platform::SetUptimeOffsetMilliseconds(1'000'000'000);  // long since the system started
    }
    void TearDown() override {
        // The offset is set through a free function, not on a fixture member, so it has to be put
        // back or later tests would run with the shifted clock.
        platform::SetUptimeOffsetMilliseconds(0);
        fs::remove_all(m_dir);
    }

    CApplicationOptions Options() {
        CApplicationOptions o;
        o.configFolder = m_dir + "/config";
        o.runtimeFolder = m_dir + "/run";
        o.startFolder = m_dir + "/start";
        // Records the requested pause and returns at once, so waits can be checked by number and
        // length without spending the time.
        o.sleep = [this](int ms) { m_slept.push_back(ms); };
        o.frameCommand = [this](const platform::Message& m) -> intptr_t {
            if (m.msg == platform::WM_COMMAND) m_commands.push_back(m.wParam);
            return 0;
        };
        return o;
    }
    // Uses the configuration folder given to the application, so a test can plant values before a
    // start and read back what the exit wrote.
    platform::Registry Registry() { return platform::Registry("Velmora", "Orbitrax", m_dir + "/config"); }
    std::string StateFile() { return m_dir + "/start/ZarCurrent.set"; }
    bool Shown(const std::string& text) {
        auto m = m_ui.Messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    }

    std::string m_dir;
    std::vector<int> m_slept;
    std::vector<uintptr_t> m_commands;
    ScriptedUserInterface m_ui;
    FakeFrameFace m_face;
    FakeHardware m_hw;
};

}  // namespace

TEST_F(ApplicationTest, StartsReadsTheRegistryAndWritesItBackAtExit) {
    auto reg = Registry();
    reg.WriteProfileInt("Settings", "SocketPort", 5025);
    // The first two fields hide the toolbar and show the status bar, and the third is the file
    // list style. The last three are column widths, where a stored 0 is replaced by a default: the
    // name width reads 260 below.
    reg.WriteProfileString("Settings", "PrivateSetting", "0, 1, 3, 0, 0, 0");
    {
        CApplication app(m_ui, m_face, m_hw, Options());
        ASSERT_EQ(app.InitInstance(), kAppOk);
        EXPECT_EQ(app.Instrument().RemoteSocket().port, 5025);
        // No terminator was stored above, so this is the default and not a value read back.
        EXPECT_EQ(app.Instrument().RemoteSocket().txTerm, 2);
        EXPECT_FALSE(m_face.toolbar);  // hidden by the stored layout
        EXPECT_TRUE(m_face.statusBar);
        EXPECT_EQ(app.PrivateSetting().m_fileListStyle, 3);
        EXPECT_EQ(app.PrivateSetting().m_nameWidth, 260);
        EXPECT_EQ(m_hw.clockSource, 0);
        EXPECT_EQ(m_hw.monitors, 1);

        RemoteSocketSettings socket = app.Instrument().RemoteSocket();
        socket.rxTerm = 1;
        app.Instrument().SetRemoteSocket(socket);
        m_face.statusBar = false;  // the user hid the status bar meanwhile
        // Queued before Run, so the loop finds a close waiting and returns instead of serving the
        // queue on.
        app.MainWindow().Post(platform::WM_CLOSE);
        app.Run();
        app.ExitInstance();
        EXPECT_EQ(m_hw.closed, 1);
    }
    // The second field went from 1 to 0 because the frame's status bar was switched off after the
    // start: the layout is taken from the frame at the end, not from the string read earlier. The
    // three zero widths come back as 260, 210 and 155.
    EXPECT_EQ(reg.GetProfileString("Settings", "PrivateSetting"), "0, 0, 3, 260, 210, 155,");
    EXPECT_EQ(reg.GetProfileInt("Settings", "RxTerm", -1), 1);
    EXPECT_EQ(reg.GetProfileInt("Settings", "SocketPort", -1), 5025);
    EXPECT_TRUE(fs::exists(StateFile()));
}

TEST_F(ApplicationTest, ASecondCopyIsRefusedAndTouchesNothing) {
    platform::InstanceLock first;
    // The lock lies in the run folder that Options() hands to the application, so InitInstance
    // finds it taken, as it would with another running copy.
    ASSERT_EQ(first.Acquire(kInstanceMutexName, m_dir + "/run"), 0);
    auto reg = Registry();
    reg.WriteProfileInt("Settings", "SocketPort", 6000);
    {
        CApplication app(m_ui, m_face, m_hw, Options());
        EXPECT_EQ(app.InitInstance(), kAppAlreadyRunning);
        // Exit is called after the refused start too. It must not close hardware that was never
        // opened, save a state or change the stored port, all of which belong to the first copy.
        app.ExitInstance();
    }
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"This program is already running."});
    EXPECT_EQ(m_hw.opened, 0);
    EXPECT_EQ(m_hw.closed, 0);
    EXPECT_EQ(reg.GetProfileInt("Settings", "SocketPort", -1), 6000);
    EXPECT_FALSE(fs::exists(StateFile()));
    // A refused copy must leave the lock with its holder, or a third copy could start beside the
    // first.
    EXPECT_TRUE(first.IsHeld());
}

TEST_F(ApplicationTest, EachCardErrorShowsItsMessageAndEndsTheStart) {
    // Codes -1 to -5 have texts of their own; other failures fall back to one text with the number
    // added, as -6 and -1234 show.
    const std::pair<int, const char*> cases[] = {
        {-1, "Hardware Driver not installed."},
        {-2, "Hardware Driver version is unmatch."},
        {-3, "Main IO board is not installed."},
        {-4, "More than one Main-IO board are installed."},
        {-5, "Registering Interrupt Handler is fail."},
        {-6, "Hardware Initialize Error: -6"},
        {-1234, "Hardware Initialize Error: -1234"},
    };
    for (const auto& [code, text] : cases) {
        m_ui.Clear();
        // A new fake also resets the counters, so the monitor count checked below belongs to this
        // case alone.
        m_hw = FakeHardware{};
        m_hw.openCode = code;
        {
            CApplication app(m_ui, m_face, m_hw, Options());
            EXPECT_EQ(app.InitInstance(), kAppHardwareFailed) << code;
            app.ExitInstance();
        }
        EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{text}) << code;
        EXPECT_EQ(m_hw.monitors, 0) << code;
        EXPECT_FALSE(fs::exists(StateFile())) << code;  // no state saved after a failed start
        EXPECT_TRUE(Registry().Find("Settings", "PrivateSetting")) << code;  // the registry still is
    }
}

TEST_F(ApplicationTest, AnOptionPortThatFailsToStartEndsTheStart) {
    const std::pair<orbitrax::OptionBoard, const char*> cases[] = {
        {orbitrax::OptionBoard::Ieee1394, "Not initialize 1394 port"},
        {orbitrax::OptionBoard::IsdbtModulator, "Not initialize ISDB-T modulator\n(U600.bit, U700.bit)"},
        {orbitrax::OptionBoard::Smpte310m, "Not initialize SMPTE310M port"},
    };
    for (const auto& [board, text] : cases) {
        m_ui.Clear();
        m_hw.optionBoard = board;
        auto options = Options();
        // The hook fails for whatever board it is asked about, so the outcome depends on whether
        // the start asks at all.
        options.optionPortStartup = [](orbitrax::OptionBoard) { return -1; };
        CApplication app(m_ui, m_face, m_hw, options);
        EXPECT_EQ(app.InitInstance(), kAppHardwareFailed);
        EXPECT_EQ(app.Instrument().OptionBoard(), board);
        EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{text});
    }
    // Boards without a port object of their own start whatever the hook says.
    m_ui.Clear();
    m_hw.optionBoard = orbitrax::OptionBoard::Asi;
    int asked = 0;
    auto options = Options();
    // The comma expression counts the call and then returns -1. The start succeeds because the
    // hook is not called for this board, not because its failure is ignored.
    options.optionPortStartup = [&](orbitrax::OptionBoard) { return ++asked, -1; };
    CApplication app(m_ui, m_face, m_hw, options);
    EXPECT_EQ(app.InitInstance(), kAppOk);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(m_face.optionBar, orbitrax::OptionBoard::Asi);
}

TEST_F(ApplicationTest, WithoutAFrontPanelTheStartWaitsTenSecondsThenGoesOn) {
    CApplication app(m_ui, m_face, m_hw, Options());
    ASSERT_EQ(app.InitInstance(), kAppOk);
    // This is a vector of ten elements of 1000, so ten pauses of one second each, not a pair of
    // values.
    EXPECT_EQ(m_slept, std::vector<int>(10, 1000));
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"Front Panel does not respond."});
    EXPECT_FALSE(app.FrontPanel().IsConnected());
    EXPECT_EQ(m_hw.monitors, 1);
}

TEST_F(ApplicationTest, AFoundFrontPanelGetsBothLampsDarkAndNoWait) {
    platform::LocalLinkReceiver panel;
    // The receiver has to be open before InitInstance, under this name and in the run folder, or
    // the search would find no panel and start waiting.
    ASSERT_EQ(panel.Open("Untitled - Dashlet", m_dir + "/run"), 0);
    CApplication app(m_ui, m_face, m_hw, Options());
    ASSERT_EQ(app.InitInstance(), kAppOk);
    EXPECT_TRUE(m_slept.empty());
    EXPECT_TRUE(m_ui.Messages().empty());
    platform::LinkMessage m;
    // The order matters: lamp 0 is sent first, then lamp 1, each with lParam 0 for dark. Receive
    // returns 1 for a message and waits up to a second for it.
    for (uint64_t lamp : {0u, 1u}) {
        ASSERT_EQ(panel.Receive(m, 1000ms), 1);
        EXPECT_EQ(m.msg, 1025u);
        EXPECT_EQ(m.wParam, lamp);
        EXPECT_EQ(m.lParam, 0);
    }
}

TEST_F(ApplicationTest, TheLastStateIsSavedAtCloseAndRestoredAtTheNextStart) {
    {
        CApplication app(m_ui, m_face, m_hw, Options());
        ASSERT_EQ(app.InitInstance(), kAppOk);
        // Establishes that loop is on by default; without this the 0 read after the restart would
        // not prove that anything was restored.
        ASSERT_EQ(app.Instrument().Settings().m_loop, 1);
        app.Instrument().SetLoop(false);
        app.Instrument().SetRateMbps(10.0);
        app.MainWindow().Post(platform::WM_CLOSE);
        app.Run();
        app.ExitInstance();
    }
    ASSERT_TRUE(fs::exists(StateFile()));
    CApplication next(m_ui, m_face, m_hw, Options());
    ASSERT_EQ(next.InitInstance(), kAppOk);
    EXPECT_EQ(next.Instrument().Settings().m_loop, 0);
    // The rate is kept as a fraction of 27 Mbit/s, so it is compared with a tolerance and not for
    // equality.
    EXPECT_NEAR(next.Instrument().RateMbps(), 10.0, 1e-6);
}

TEST_F(ApplicationTest, ABrokenStateFileIsReportedAndTheStartGoesOn) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the application starts.
    std::ofstream(StateFile()) << "not a preset";
    CApplication app(m_ui, m_face, m_hw, Options());
    EXPECT_EQ(app.InitInstance(), kAppOk);
    auto messages = m_ui.Messages();
    ASSERT_EQ(messages.size(), 2u);  // the missing panel, then the file
    EXPECT_NE(messages[1].find(" : \"" + StateFile() + "\""), std::string::npos) << messages[1];
}

TEST_F(ApplicationTest, AutoPlayPlaysAtOnceLongAfterBootAndCountsDownJustAfterIt) {
    {
        CApplication app(m_ui, m_face, m_hw, Options());
        ASSERT_EQ(app.InitInstance(), kAppOk);
        app.Instrument().SetAutoPlay(true);
        // Handling the close is enough to save the state with auto play on; ExitInstance is not
        // called in this block.
        app.MainWindow().Post(platform::WM_CLOSE);
        app.Run();
    }
    {
        CApplication app(m_ui, m_face, m_hw, Options());
        ASSERT_EQ(app.InitInstance(), kAppOk);
        // Serves what the start has queued and returns. The Play command comes through the queue,
        // so its effect shows only after this call.
        app.MainWindow().PumpFor(0ms);
        // The Play command reaches the play side once: with no data file it asks for one.
        const auto shown = m_ui.Messages();
        // The messages are not cleared between the starts, so this count covers both of them, and
        // the check at the end covers all three.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(kSelectFile)), 1);
        EXPECT_TRUE(m_face.countdown.empty());
    }
    m_commands.clear();
    // The offset goes back to 0 first so that the next call reads the real uptime. With 500,000 ms
    // of real uptime the new offset is -402,990, and the clock then reads 97,010 ms.
    platform::SetUptimeOffsetMilliseconds(0);
    // Just past 97 s, so the count-down reads 3 however long the start-up below takes, up to almost a second.
    platform::SetUptimeOffsetMilliseconds(-static_cast<int64_t>(platform::UptimeMilliseconds()) + 97'010);
    CApplication app(m_ui, m_face, m_hw, Options());
    ASSERT_EQ(app.InitInstance(), kAppOk);
    ASSERT_TRUE(app.Frame().AutoPlayPending());
    ASSERT_FALSE(m_face.countdown.empty());
    EXPECT_EQ(m_face.countdown.front(), 3);
    // The count-down is still pending, so pumping now must not bring the Play command; the number
    // of file requests stays at 1.
    app.MainWindow().PumpFor(0ms);
    const auto shown = m_ui.Messages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(kSelectFile)), 1);  // not again before it ends
}

// A data file that fails to open is not played by auto play: it was never selected.
TEST_F(ApplicationTest, AFailedOpenLeavesNothingForAutoPlayToPlay) {
    struct Case {
        const char* name;
        std::string content;  // empty: no file at all
        const char* error;
    };
    const Case cases[] = {
        {.name = "too small", .content = std::string(5000, 'x'), .error = "The File Size is too small to play."},
        {.name = "missing", .content = "", .error = "File not open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.Clear();
        m_face.shown.clear();
        const std::string path = m_dir + "/start/notes.txt";
        // Clears what the previous case wrote, so the case with empty content really finds no file
        // at this path.
        fs::remove(path);
        if (!c.content.empty()) std::ofstream(path) << c.content;
        auto options = Options();
        options.openDataFile = path;
        options.autoPlay = true;
        CApplication app(m_ui, m_face, m_hw, options);
        ASSERT_EQ(app.InitInstance(), kAppOk);
        app.MainWindow().PumpFor(0ms);
        const auto shown = m_ui.Messages();
        ASSERT_EQ(shown.size(), 3u);  // the missing panel, the file, and Play asking for a file
        EXPECT_EQ(shown[1], FileMessage(c.error, path));
        EXPECT_EQ(shown[2], kSelectFile);
        EXPECT_EQ(app.Instrument().CurrentFile(), "");
        EXPECT_EQ(app.Instrument().RunState(), RunState::Idle);
        // No run status may have been made visible, because the failed open left nothing selected
        // that could run. The list was cleared at the top of the loop, so it holds this case only.
        for (const RunStatus& r : m_face.shown) EXPECT_FALSE(r.visible);
    }
}

TEST_F(ApplicationTest, WithTheFrontPanelSearchOffTheStartNeitherWaitsNorComplains) {
    auto options = Options();
    // Differs from a panel that is not found: the search is skipped altogether, so neither the ten
    // pauses nor the message appear.
    options.frontPanel = false;
    CApplication app(m_ui, m_face, m_hw, options);
    ASSERT_EQ(app.InitInstance(), kAppOk);
    EXPECT_TRUE(m_slept.empty());
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_FALSE(app.FrontPanel().IsConnected());
}

// The window closed while the start-up waits for the front panel (the window face keeps serving the queue
// meanwhile): the search ends at once, no box follows, and the restored state is saved as at any close.
TEST_F(ApplicationTest, AWindowClosedDuringTheFrontPanelSearchEndsItAndSavesTheState) {
    {
        // A first complete run writes a state file, so that the start below has a state to restore
        // and to save again.
        CApplication app(m_ui, m_face, m_hw, Options());
        ASSERT_EQ(app.InitInstance(), kAppOk);
        app.Instrument().SetLoop(false);
        app.MainWindow().Post(platform::WM_CLOSE);
        app.Run();
    }
    fs::remove(StateFile());  // whatever follows was written by the close during the start-up
    // The fake hardware is shared with the run above, so the close is checked as an increase and
    // not as an absolute count.
    const int closedBefore = m_hw.closed;
    m_slept.clear();
    m_ui.Clear();
    auto options = Options();
    // The hook needs the application, but the application is built from the options that hold the
    // hook. The pointer closes that circle and must be set before InitInstance can call the hook.
    CApplication* running = nullptr;
    options.sleep = [&](int ms) {
        m_slept.push_back(ms);
        // The close is already queued during the first pause but is handled only here, in the
        // second. The next try then sees the stopped window and gives up, hence exactly two
        // pauses.
        if (m_slept.size() == 2) running->MainWindow().PumpFor(0ms);  // the face serves the queue
    };
    CApplication app(m_ui, m_face, m_hw, options);
    running = &app;
    std::thread signalThread([&] { app.MainWindow().Post(platform::WM_CLOSE); });
    // Joining before InitInstance makes sure the close is in the queue when the search begins, so
    // the number of pauses does not depend on thread timing.
    signalThread.join();
    ASSERT_EQ(app.InitInstance(), kAppOk);
    EXPECT_EQ(m_slept.size(), 2u);  // the search gave up at its third try
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_TRUE(app.MainWindow().IsStopped());
    ASSERT_TRUE(fs::exists(StateFile()));
    app.ExitInstance();
    EXPECT_EQ(m_hw.closed, closedBefore + 1);
}

TEST_F(ApplicationTest, ShuttingTheInstrumentDownStopsWhatRunsAndPutsItsLampOut) {
    platform::LocalLinkReceiver panel;
    ASSERT_EQ(panel.Open("Untitled - Dashlet", m_dir + "/run"), 0);
    struct Case {
        bool record, running, capturing;
        int playStops, captureStops;
        std::vector<uint64_t> lampsOut;  // after the two of the start-up
    };
    // Playing stops the play side and puts out lamp 0, while capturing stops the capture and puts
    // out lamp 1. In the last case record mode runs without capturing, so no stop is counted and
    // no lamp message is sent.
    const Case cases[] = {
        {false, true, false, 1, 0, {0}},
        {false, false, false, 0, 0, {}},
        {true, true, true, 0, 1, {1}},
        {true, true, false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        m_hw = FakeHardware{};
        m_slept.clear();
        CApplication app(m_ui, m_face, m_hw, Options());
        ASSERT_EQ(app.InitInstance(), kAppOk);
        platform::LinkMessage m;
        // Drops the two lamp messages of the start-up, so that those gathered later come from the
        // shutdown alone.
        while (panel.Receive(m, 0ms) == 1) {
        }
        app.Instrument().SetRecordMode(c.record);
        app.Instrument().SetRunThreadRunning(c.running);
        app.Instrument().SetRecording(c.capturing);
        app.ShutdownInstrument();
        // The second call must add nothing: one free, one close, one 100 ms pause and no further
        // lamp messages.
        app.ShutdownInstrument();  // once only
        EXPECT_EQ(m_hw.playStops, c.playStops);
        EXPECT_EQ(m_hw.captureStops, c.captureStops);
        EXPECT_EQ(m_hw.frees, 1);
        EXPECT_EQ(m_hw.closed, 1);
        EXPECT_EQ(m_slept, std::vector<int>{100});
        std::vector<uint64_t> lamps;
        while (panel.Receive(m, 0ms) == 1) {
            EXPECT_EQ(m.lParam, 0);
            lamps.push_back(m.wParam);
        }
        EXPECT_EQ(lamps, c.lampsOut);
        // Takes back the flags set by hand, so the application is not destroyed while marked as
        // running or recording.
        app.Instrument().SetRunThreadRunning(false);
        app.Instrument().SetRecording(false);
    }
}

TEST_F(ApplicationTest, SystemShutdownRunsTheSettableCommandAfterTheInstrument) {
    auto options = Options();
    // The file created by the command is the proof that it ran; the quotes keep the path one shell
    // word.
    options.shutdownCommand = "touch '" + m_dir + "/powered-off'";
    options.rebootCommand = "echo no reboot today >&2; exit 3";
    CApplication app(m_ui, m_face, m_hw, options);
    ASSERT_EQ(app.InitInstance(), kAppOk);
    m_ui.Clear();

    // The choice has to be queued before the command is pumped, because the scripted interface
    // answers the question from this queue.
    m_ui.QueueShutdownChoice(ShutdownChoice::Reboot);  // the command fails
    app.MainWindow().Post(platform::WM_COMMAND, orbitrax::kCmdShutdown);
    app.MainWindow().PumpFor(0ms);
    // The instrument is shut down before the system command runs, so it stays closed even though
    // the reboot failed. The window lives on, which lets the user choose again.
    EXPECT_EQ(m_hw.closed, 1);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].find("exit status 3"), std::string::npos) << m_ui.Messages()[0];
    EXPECT_FALSE(app.MainWindow().IsStopped());

    m_ui.QueueShutdownChoice(ShutdownChoice::Shutdown);
    app.MainWindow().Post(platform::WM_COMMAND, orbitrax::kCmdShutdown);
    app.MainWindow().PumpFor(0ms);
    EXPECT_TRUE(fs::exists(m_dir + "/powered-off"));
    EXPECT_TRUE(app.MainWindow().IsStopped());  // the program ends with the system, state saved
    EXPECT_TRUE(fs::exists(StateFile()));
    // The second request finds the instrument already down and must not close the hardware again,
    // so the count stays at 1.
    EXPECT_EQ(m_hw.closed, 1);
}
