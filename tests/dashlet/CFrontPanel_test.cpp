/*
 * Tests CFrontPanel alone against the simulated panel, without the window or the key reader.
 * PanelFixture starts the simulator and opens the port; a test then resets the panel or sends lamp
 * commands and compares the bytes that arrived with the text that was traced. The reset runs in
 * stages, echo probes first and then the configuration block, and the failure cases stop it at
 * each stage in turn.
 */
#include "dashlet/CFrontPanel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/dashlet/DashletTestSupport.h"
#include "tests/dashlet/PanelSimulator.h"

using namespace dashlet;
using namespace dashlet::test;
using namespace std::chrono_literals;

namespace {

constexpr PanelTiming kQuick{.answerWait = 300ms, .rtsStep = 1ms, .writeTimeout = 300ms};

using Bytes = std::vector<uint8_t>;
// The reset sends these bytes in this order, each of which the panel must echo.
const Bytes kProbes = {0xA5, 0x4B, 0x96, 0x2D};
// The block is sent only after all four probes came back right.
const Bytes kConfig = {0x01, 0x00, 0x00, 0x3A, 0x19, 0x21};

struct PanelFixture {
    explicit PanelFixture(PanelSimulator::Behaviour behaviour = {}) : simulator(behaviour) {
        // The checks are EXPECT because gtest's ASSERT returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(simulator.Start(), 0);
        EXPECT_EQ(panel.Open(simulator.Device()), 0);
    }
    PanelSimulator simulator;
    RecordingUi ui;
    Outputs out;
    // Last on purpose: its initialiser uses ui and out, and it is destroyed before them and before
    // the simulator that serves its port.
    CFrontPanel panel{ui, out.dashletLog, kQuick};
};

}  // namespace

TEST(CFrontPanel, ResetPassesTheEchoTestAndSendsTheConfigurationBlock) {
    // The switch changes only what a successful reset traces, never the bytes sent. In the echo
    // line each pair shows the same value twice, as in 0xa5/0xa5.
    for (bool traceSwitch : {false, true}) {
        SCOPED_TRACE(traceSwitch);
        PanelFixture f;
        f.out.dashletLog.SetTraceSwitch(traceSwitch);
        EXPECT_TRUE(f.panel.FrontPanelReset());
        EXPECT_EQ(f.simulator.Probes(), kProbes);
        EXPECT_EQ(f.simulator.ConfigBlock(), kConfig);
        EXPECT_EQ(f.out.Trace(), traceSwitch ? "echo test:\n0xa5/0xa5 0x4b/0x4b 0x96/0x96 0x2d/0x2d \n"
                                               "10.FrontPanelReset(): configuration status byte: 0x0\n"
                                             : "");
        EXPECT_TRUE(f.ui.Boxes().empty());
    }
}

TEST(CFrontPanel, APanelThatFailsTheResetIsTracedAfterBoundedWaits) {
    struct Case {
        const char* name;
        PanelSimulator::Behaviour behaviour;
        Bytes probes;
        const char* trace;
    };
    const Case cases[] = {
        {.name = "silent panel",
         .behaviour = {.echo = PanelSimulator::Echo::Silent},
         .probes = {0xA5},
         .trace = "5.FrontPanelReset(): echo test(0) read error.\n"},
        {.name = "wrong echo",
         .behaviour = {.echo = PanelSimulator::Echo::Wrong},
         .probes = {0xA5},
         .trace = "6.FrontPanelReset(): echo test(0) verify error.\n"},
        {.name = "configuration status 01",
         .behaviour = {.configStatus = 0x01},
         .probes = kProbes,
         .trace = "9.FrontPanelReset(): configuration error. 0x1\n"},
        {.name = "no configuration status",
         .behaviour = {.answerConfig = false},
         .probes = kProbes,
         .trace = "8.FrontPanelReset(): config status read error.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh simulator and panel for each case, so bytes and trace lines do not carry over.
        PanelFixture f(c.behaviour);
        EXPECT_FALSE(f.panel.FrontPanelReset());
        // The probes show where the reset stopped: a missing or wrong echo ends it after A5, while
        // the configuration failures come after all four.
        EXPECT_EQ(f.simulator.Probes(), c.probes);
        EXPECT_EQ(f.out.Trace(), c.trace);
        EXPECT_TRUE(f.ui.Boxes().empty());  // traced, never shown
        // The port stays usable: lamp commands still reach the panel.
        EXPECT_EQ(f.panel.FrontPanelLED(false, 8), 0);
        // The command returns once its bytes are written, so the test waits for the simulator to
        // receive them.
        EXPECT_TRUE(f.simulator.WaitLampBytes(2, 2s));
        EXPECT_EQ(f.simulator.LampBytes(), (Bytes{0x21, 0x08}));
    }
}

TEST(CFrontPanel, LampCommandsAreTheCommandByteThenTheLampNumber) {
    PanelFixture f;
    ASSERT_TRUE(f.panel.FrontPanelReset());
    EXPECT_EQ(f.panel.FrontPanelLED(true, 8), 0);
    EXPECT_EQ(f.panel.FrontPanelLED(false, 8), 0);
    EXPECT_EQ(f.panel.FrontPanelLED(true, 7), 0);
    ASSERT_TRUE(f.simulator.WaitLampBytes(6, 2s));
    EXPECT_EQ(f.simulator.LampBytes(), (Bytes{0x20, 0x08, 0x21, 0x08, 0x20, 0x07}));
}

TEST(CFrontPanel, WithoutAPortLampCommandsFailQuietly) {
    RecordingUi ui;
    Outputs out;
    CFrontPanel panel(ui, out.dashletLog, kQuick);
    // Failures come back as negative errno values, so callers can test for less than zero or for a
    // particular cause.
    EXPECT_EQ(panel.Open("/nonexistent/ttyS9"), -ENOENT);
    EXPECT_FALSE(panel.IsConnected());
    EXPECT_LT(panel.FrontPanelLED(true, 8), 0);
    EXPECT_LT(panel.FrontPanelLED(false, 7), 0);
    EXPECT_FALSE(panel.FrontPanelReset());
    // The trace switch is not set here, yet all three errors appear: it does not silence failures.
    // The reset gives up at its first write.
    EXPECT_EQ(out.Trace(),
              "FrontPanelLED On : error\nFrontPanelLED Off : error\n"
              "4.FrontPanelReset(): echo test(0) write error.\n");
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST(CFrontPanel, APortIsOpenedByOneProgramOnly) {
    PanelFixture f;
    CFrontPanel second(f.ui, f.out.dashletLog, kQuick);
    // The fixture's panel still holds the device, which is why the second open is refused.
    EXPECT_EQ(second.Open(f.simulator.Device()), -EBUSY);

    // A file that is not a terminal is refused, not written to.
    const std::string file =
        std::filesystem::temp_directory_path() / ("dashlet_not_a_tty_" + std::to_string(getpid()));
    std::ofstream(file) << "data";
    // A plain file opens without trouble, so the refusal must come from a terminal check.
    EXPECT_EQ(second.Open(file), -ENOTTY);
    std::filesystem::remove(file);
}

TEST(CFrontPanel, AnUnpluggedPanelIsOneCommunicationErrorForTheReader) {
    PanelFixture f;
    ASSERT_TRUE(f.panel.FrontPanelReset());
    f.simulator.Hangup();
    // The hang-up must end this wait with an error instead of leaving the reader blocked.
    EXPECT_LT(f.panel.WaitForCodes(-1), 0);
    EXPECT_EQ(f.ui.Boxes(), (std::vector<Box>{{"Error1", "<CE-1024>"}}));
}
