/*
 * Feeds numbered modulator events to the controller and checks where each one ends up: a stop of
 * the playback, a message to the user, a text for the remote side or a changed lock state. The rig
 * stands in for the frame through three hooks that count stops, answer whether a remote run is
 * active and collect remote errors. The instrument's mode and running flags, set before an event
 * is sent, decide the route.
 */
#include "orbitrax/app/CModulatorController.h"

#include <gtest/gtest.h>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/ScriptedUserInterface.h"

namespace {

struct Rig {
    Rig() {
        inst.SetOptionBoard(orbitrax::OptionBoard::IsdbtModulator);
        inst.SetUserInterface(&ui);
    }
    bool Send(intptr_t value) { return frame.Handle({orbitrax::EngineEvent::Modulator, value}); }

    CInstrument inst;
    ScriptedUserInterface ui;
    int stops = 0;
    bool remote = false;
    std::vector<std::string> remoteErrors;
    // Declared last because it takes references to the instrument and the user interface, and its
    // hooks read the counters above through this.
    CModulatorController frame{inst, ui,
                               CModulatorController::Hooks{[this] { ++stops; }, [this] { return remote; },
                                                           [this](const std::string& t) { remoteErrors.push_back(t); }}};
};

}  // namespace

TEST(CModulatorController, FaultsStopAPlaybackAndShowTheirText) {
    struct Case {
        intptr_t value;
        const char* text;
    };
    // Values 4 and 11 are left out: they report the loss and the return of a lock, show no text
    // and have their own test.
    const Case cases[] = {
        {0, "ZM5100 Interrupt Test."},        {1, "ZM5100 Change Mode."},
        {2, "ZM5100 PLL2 Unlock."},           {3, "ZM5100 PLL Unlock."},
        {5, "ZM5100 Coder FIFO Full/Empty."}, {6, "ZM5100 Coder DLL Unlock."},
        {7, "ZM5100 Coder TS Sync Loss."},    {8, "ZM5100 Framer IFFT Overflow."},
        {9, "ZM5100 Framer DLL Unlock."},     {10, "ZM5100 Interrupt Occurred."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new rig for each case keeps the stop count at one and the message list at a single
        // text.
        Rig rig;
        rig.inst.SetRunThreadRunning(true);  // playing
        EXPECT_TRUE(rig.Send(c.value));
        EXPECT_EQ(rig.stops, 1);
        EXPECT_EQ(rig.ui.Messages(), std::vector<std::string>{c.text});
    }
}

TEST(CModulatorController, LockChangesSwitchTheBlocksLockAndOnlyTheLossStopsAPlayback) {
    Rig rig;
    rig.inst.SetRunThreadRunning(true);
    EXPECT_TRUE(rig.Send(11));
    EXPECT_TRUE(rig.inst.Modulator().DigitalPllLocked());
    EXPECT_EQ(rig.stops, 0);
    EXPECT_TRUE(rig.Send(4));
    EXPECT_FALSE(rig.inst.Modulator().DigitalPllLocked());
    EXPECT_EQ(rig.stops, 1);
    EXPECT_TRUE(rig.ui.Messages().empty());
}

TEST(CModulatorController, ARemoteRunGetsTheTextInItsErrorQueueAndACaptureGoesOn) {
    Rig rig;
    rig.remote = true;
    rig.inst.SetRunThreadRunning(true);
    rig.Send(7);
    EXPECT_EQ(rig.remoteErrors, std::vector<std::string>{"ZM5100 Coder TS Sync Loss."});
    EXPECT_TRUE(rig.ui.Messages().empty());

    // The remote flag is off in this rig, so the text goes to the user interface. A running
    // capture is not stopped, unlike a playback.
    Rig record;
    record.inst.SetRecordMode(true);
    record.inst.SetRecording(true);
    record.Send(5);
    EXPECT_EQ(record.stops, 0);
    EXPECT_EQ(record.ui.Messages(), std::vector<std::string>{"ZM5100 Coder FIFO Full/Empty."});
}

TEST(CModulatorController, OtherEventsAndOtherBoardsAreLeftAlone) {
    Rig rig;
    EXPECT_FALSE(rig.frame.Handle({orbitrax::EngineEvent::PlayFifoEmpty, 0}));
    // True means the event was taken, not that it had an effect: value 12 shows nothing, and
    // neither does a fault while another board is selected.
    EXPECT_TRUE(rig.Send(12));
    rig.inst.SetOptionBoard(orbitrax::OptionBoard::Smpte310m);
    EXPECT_TRUE(rig.Send(5));
    EXPECT_TRUE(rig.ui.Messages().empty());
}
