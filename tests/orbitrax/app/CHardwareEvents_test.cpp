// The frame's reactions to the hardware's own events: the external start/stop input, the IEEE 1394 bus
// event, the modulator's events with their texts and lock lamp, and the modulator channel message.

#include "orbitrax/app/CHardwareEvents.h"

#include <gtest/gtest.h>

#include "orbitrax/app/CFrameController.h"
#include "orbitrax/app/CPlayController.h"
#include "FakeFrameFace.h"
#include "InstrumentFixture.h"

namespace {

using namespace orbitrax;

// Puts the event handler together with a play controller, a frame, a fake face and a queue. The
// base class supplies the instrument and user interface first, and the members are declared so
// that each comes after those it is built from. Commands that reach the queue's handler are
// collected in posted.
struct EventsFixture : InstrumentFixture {
    EventsFixture() {
        window.Attach();
        window.SetHandler([this](const platform::Message& m) {
            // Only commands are kept; other messages are answered with 0 and forgotten.
            if (m.msg == platform::WM_COMMAND) posted.push_back(m.wParam);
            return intptr_t(0);
        });
    }
    // Checks that the handler claims the event, then pumps the queue so that a command it posted
    // has arrived in posted when this returns.
    void Event(EngineEvent e, intptr_t value = 0) {
        EXPECT_TRUE(events.OnEngineEvent({e, value}));
        window.PumpFor(std::chrono::milliseconds(0));
    }
    // A playback that runs, as the play side leaves it.
    void Playing() {
        inst.SetCurrentFile("/data/clip.ts");
        inst.SetStartStopPositions(0, 999);
        // The remote flag is passed on here, so a test that wants a remotely started run must set
        // it before calling Playing. A failed ASSERT leaves only this function; the calling test
        // goes on.
        ASSERT_EQ(play.StartPlayback(remote), 0);
        inst.SetRunThreadRunning(true);
    }
    // The last display request decides. With none made yet, the run status counts as not shown.
    bool RunStatusShown() const { return !face.shown.empty() && face.shown.back().visible; }

    FakeFrameFace face;
    platform::MessageQueue window;
    CFrameController frame{inst, ui, face, window, nullptr};
    bool remote = false;
    std::vector<std::string> remoteErrors;
    CPlayController play{inst, ui, face, window, frame,
                         CPlayController::Hooks{[] {
                                                    PlayFileFacts facts;
                                                    // 188000 bytes are 1000 packets of 188, which fits
                                                    // the start and stop positions 0 and 999 used by the
                                                    // tests.
                                                    facts.fileSize = 188 * 1000;
                                                    return facts;
                                                },
                                                [] { return uint64_t(1000); },
                                                [this](const std::string& t) { remoteErrors.push_back(t); }}};
    CHardwareEvents events{inst, ui, face, window, play};
    std::vector<uintptr_t> posted;
};

// The same input has three effects: it starts a playback when idle, stops one that runs, and in
// Record mode posts the record command instead of starting the capture itself.
TEST(CHardwareEvents, ExternalStartStopTogglesPlaybackAndStartsACaptureInRecordMode) {
    EventsFixture f;
    f.inst.SetCurrentFile("/data/clip.ts");
    f.inst.SetStartStopPositions(0, 999);
    f.Event(EngineEvent::ExternalStartStop);
    EXPECT_TRUE(f.RunStatusShown());
    // The run flag is raised by hand so that the second event finds a playback in progress.
    f.inst.SetRunThreadRunning(true);
    f.Event(EngineEvent::ExternalStartStop);
    EXPECT_FALSE(f.RunStatusShown());

    EventsFixture r;
    r.EnterRecordMonitoring(OptionBoard::None);
    r.Event(EngineEvent::ExternalStartStop);
    EXPECT_EQ(r.posted, std::vector<uintptr_t>{kCmdRecord});
    r.inst.SetRecording(true);  // a capture runs: the input does nothing more
    r.Event(EngineEvent::ExternalStartStop);
    EXPECT_EQ(r.posted.size(), 1u);
}

// In Play mode the event ends the playback, disconnects in the engine and clears the connected
// flag. In Record mode a capture is stopped only if its data comes from the bus.
TEST(CHardwareEvents, BusEventStopsWhatReadsOrFeedsTheBusAndDropsTheConnection) {
    EventsFixture f;
    f.inst.SetOptionBoard(OptionBoard::Ieee1394);
    f.Playing();
    f.inst.Ieee1394().SetConnected(true);
    f.Event(EngineEvent::Ieee1394BusEvent);
    EXPECT_FALSE(f.RunStatusShown());
    EXPECT_TRUE(f.engine.Called("1394-disconnect"));
    EXPECT_FALSE(f.inst.Ieee1394().Connected());

    struct Case {
        bool fromSpi;
        bool inputAsi;
        bool stopped;
    };
    // Only the first case records from the bus. Recording from SPI, or with the ASI input chosen,
    // does not depend on it, so no stop command is posted.
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(c.stopped);
        EventsFixture r;
        r.EnterRecordMonitoring(OptionBoard::Ieee1394);
        r.inst.SetRecordFromSpi(c.fromSpi);
        r.inst.Ieee1394().SetInputAsi(c.inputAsi);
        r.inst.SetRecording(true);
        r.Event(EngineEvent::Ieee1394BusEvent);
        EXPECT_EQ(r.posted, c.stopped ? std::vector<uintptr_t>{kCmdStop} : std::vector<uintptr_t>{});
    }
}

TEST(CHardwareEvents, ModulatorEventsShowTheirTextsStopPlaybackAndMoveTheLockLamp) {
    // One row per event value, with the three possible effects kept apart because they occur
    // independently: value 4 stops playback and turns the lamp off without a text, 11 only turns
    // it on, and 12 does nothing.
    struct Case {
        intptr_t value;
        const char* text;  // null: no box
        bool stops;
        int lamp;  // -1 untouched
    };
    const Case cases[] = {
        {0, "ZM5100 Interrupt Test.", true, -1},  {2, "ZM5100 PLL2 Unlock.", true, -1},
        {4, nullptr, true, 0},                    {7, "ZM5100 Coder TS Sync Loss.", true, -1},
        {10, "ZM5100 Interrupt Occurred.", true, -1}, {11, nullptr, false, 1},
        {12, nullptr, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A new fixture for each value keeps messages and the lamp of one case out of the next.
        EventsFixture f;
        f.inst.SetOptionBoard(OptionBoard::IsdbtModulator);
        f.Playing();
        f.Event(EngineEvent::Modulator, c.value);
        EXPECT_EQ(f.ui.Messages(), c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        EXPECT_EQ(f.RunStatusShown(), !c.stops);
        EXPECT_EQ(f.face.lockLamp, c.lamp);
    }
    // A remotely started run's texts go to the remote side; without the board nothing happens.
    EventsFixture r;
    r.inst.SetOptionBoard(OptionBoard::IsdbtModulator);
    // Set before Playing, which hands the flag to StartPlayback.
    r.remote = true;
    r.Playing();
    r.Event(EngineEvent::Modulator, 3);
    // No box may appear on the local screen, since the text goes through the play controller's
    // remote hook instead.
    EXPECT_TRUE(r.ui.Messages().empty());
    EXPECT_EQ(r.remoteErrors, std::vector<std::string>{"ZM5100 PLL Unlock."});
    EventsFixture none;
    none.Playing();
    none.Event(EngineEvent::Modulator, 3);
    EXPECT_TRUE(none.RunStatusShown());
    EXPECT_TRUE(none.ui.Messages().empty());
}

// Show only puts the number on the face, while Forward changes the modulator's own channel.
// Handle's return value tells whether the message was one of its own; success or failure of the
// change is in result.
TEST(CHardwareEvents, ModulatorChannelIsShownOrForwarded) {
    EventsFixture f;
    intptr_t result = 0;
    ASSERT_TRUE(f.events.Handle(ModulatorChannelMessage{ModulatorChannel::Show, 27}.ToMessage(), result));
    EXPECT_EQ(f.face.channel, 27);
    ASSERT_TRUE(f.events.Handle(ModulatorChannelMessage{ModulatorChannel::Forward, 40}.ToMessage(), result));
    EXPECT_EQ(f.inst.Modulator().Channel(), 40);
    EXPECT_EQ(result, 0);
    f.events.Handle(ModulatorChannelMessage{ModulatorChannel::Forward, 99}.ToMessage(), result);
    // Channel 99 is refused with a negative result, and the 40 set just before stays in place.
    EXPECT_LT(result, 0);
    EXPECT_EQ(f.inst.Modulator().Channel(), 40);
    // A plain command is not taken here, so the caller can pass it on to another handler.
    EXPECT_FALSE(f.events.Handle(CommandMessage(kCmdPlay), result));
}

}  // namespace
