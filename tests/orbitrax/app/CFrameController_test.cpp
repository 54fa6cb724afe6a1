/*
 * Sends messages to the frame controller and records what it does to a fake face, a scripted user
 * interface, a message queue and a set of hooks. Messages handed straight to the controller take
 * effect at once, while a command it posts is seen only after the queue has been pumped. The tests
 * cover closing and shutdown, the forwarding of other messages, and the auto-play count-down,
 * whose timer ticks are made by hand.
 */
#include "orbitrax/app/CFrameController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "orbitrax/app/CApplication.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "FakeFrameFace.h"

namespace {

// Member order matters: the controller is built from the instrument, user interface, face and
// queue, so these must be declared before it. The counters after it are filled by the hooks, which
// capture this.
struct Frame {
    CInstrument instrument;
    ScriptedUserInterface ui;
    FakeFrameFace face;
    platform::MessageQueue window;
    CFrameController frame{instrument, ui, face, window, nullptr};
    int closings = 0;
    std::vector<bool> shutdowns;
    std::vector<uintptr_t> commands;

    Frame() {
        // Hidden toolbar and visible status bar differ, so the two values reported at close cannot
        // be mixed up unnoticed.
        face.toolbar = false;  // the user has hidden the toolbar
        // The hooks are given by position: closing, shutdown with a reboot flag, then commands the
        // frame passes on. The last one stays empty.
        frame.SetHooks(CFrameController::Hooks{
            [this] { ++closings; },
            [this](bool reboot) { shutdowns.push_back(reboot); },
            [this](const platform::Message& m) -> intptr_t {
                commands.push_back(m.wParam);
                return 0;
            },
            {},
        });
        frame.Attach();
    }
    intptr_t Command(uintptr_t id) { return frame.Handle({platform::WM_COMMAND, id, 0}); }
};

}  // namespace

// A running capture blocks both commands with a message before any question is asked, and the
// window's queue keeps running. The same exit command goes through once the capture flag is
// cleared.
TEST(FrameController, ExitAndShutdownAreRefusedDuringACapture) {
    Frame f;
    f.instrument.SetRecording(true);
    f.Command(orbitrax::kCmdExit);
    f.Command(orbitrax::kCmdShutdown);
    EXPECT_EQ(f.ui.Messages(), (std::vector<std::string>{"This item is not available in recording.",
                                                          "This item is not available in recording."}));
    EXPECT_TRUE(f.ui.Questions().empty());
    EXPECT_EQ(f.closings, 0);
    EXPECT_FALSE(f.window.IsStopped());

    f.instrument.SetRecording(false);
    f.Command(orbitrax::kCmdExit);
    EXPECT_EQ(f.closings, 1);
    EXPECT_TRUE(f.window.IsStopped());
    EXPECT_FALSE(f.frame.ToolbarVisibleAtClose());
    EXPECT_TRUE(f.frame.StatusBarVisibleAtClose());
    f.frame.Close();  // closing twice saves once
    EXPECT_EQ(f.closings, 1);
}

TEST(FrameController, TheShutdownQuestionDecidesBetweenPowerOffRebootAndNothing) {
    Frame f;
    f.ui.QueueShutdownChoice(ShutdownChoice::Cancel);
    f.ui.QueueShutdownChoice(ShutdownChoice::Shutdown);
    f.ui.QueueShutdownChoice(ShutdownChoice::Reboot);
    for (int i = 0; i < 3; ++i) f.Command(orbitrax::kCmdShutdown);
    // The queued answers are used up in order: Cancel calls no hook, Shutdown adds false and
    // Reboot adds true, so three commands leave two entries.
    EXPECT_EQ(f.shutdowns, (std::vector<bool>{false, true}));
    ASSERT_EQ(f.ui.Questions().size(), 3u);
    EXPECT_EQ(f.ui.Questions()[0], "Are you sure you want to shutdown this system ?");
    // A face without a user takes the default: Cancel.
    f.Command(orbitrax::kCmdShutdown);
    EXPECT_EQ(f.shutdowns.size(), 2u);
}

TEST(FrameController, OtherMessagesGoWhereTheyBelong) {
    Frame f;
    f.Command(orbitrax::kCmdMinimize);
    EXPECT_EQ(f.face.minimized, 1);
    f.frame.Handle(orbitrax::StatusUpdateMessage{orbitrax::kPaneClockSource}.ToMessage());
    EXPECT_EQ(f.ui.RefreshedPanes(), std::vector<int>{2});
    // This command is not carried out by the frame itself but reaches the third hook, which
    // records its id.
    f.Command(orbitrax::kCmdPlayMode);
    EXPECT_EQ(f.commands, std::vector<uintptr_t>{orbitrax::kCmdPlayMode});
}

TEST(FrameController, TheAutoPlayCountDownPostsPlayOneSecondAfterZero) {
    Frame f;
    ASSERT_TRUE(f.frame.StartAutoPlay(2));
    // Ticks are built by hand, so the count-down runs without waiting real seconds.
    const platform::Message tick{platform::WM_TIMER, CFrameController::kAutoPlayTimer, 0};
    f.frame.Handle(tick);  // 1
    f.frame.Handle(tick);  // 0: the dialog closes
    EXPECT_TRUE(f.frame.AutoPlayPending());
    // A pump of zero length delivers what is already posted; without it the empty list below would
    // prove nothing.
    f.window.PumpFor(std::chrono::milliseconds(0));
    EXPECT_TRUE(f.commands.empty());
    f.frame.Handle(tick);  // the extra second
    EXPECT_FALSE(f.frame.AutoPlayPending());
    f.window.PumpFor(std::chrono::milliseconds(0));
    EXPECT_EQ(f.commands, std::vector<uintptr_t>{orbitrax::kCmdPlay});
    // The start shows 2, the ticks show 1 and 0, and -1 comes last.
    EXPECT_EQ(f.face.countdown, (std::vector<int>{2, 1, 0, -1}));
}

TEST(FrameController, CancelDropsAutoPlayAndAMissingTimerActsAsCancel) {
    Frame f;
    ASSERT_TRUE(f.frame.StartAutoPlay(5));
    f.frame.CancelAutoPlay();
    EXPECT_FALSE(f.frame.AutoPlayPending());
    // A tick that arrives after the cancel must neither restart the count nor post Play.
    f.frame.Handle({platform::WM_TIMER, CFrameController::kAutoPlayTimer, 0});
    f.window.PumpFor(std::chrono::milliseconds(0));
    EXPECT_TRUE(f.commands.empty());

    f.window.Quit();  // a window that cannot take a timer any more
    // Without a timer the count could not advance, so the start reports failure, shows a message
    // and leaves nothing pending.
    EXPECT_FALSE(f.frame.StartAutoPlay(5));
    EXPECT_EQ(f.ui.Messages(), std::vector<std::string>{"SetTimer is error."});
    EXPECT_FALSE(f.frame.AutoPlayPending());
}
