// The frame's play side over a scripted engine: the keys, the engine's messages, the lamps, the run
// status and the clock-lock check; and the start's arithmetic from settings to the engine's settings.

#include "orbitrax/app/CPlayController.h"

#include <gtest/gtest.h>

#include "orbitrax/app/CFrameController.h"
#include "orbitrax/engine/WindowMessages.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "orbitrax/engine/PlayResult.h"
#include "orbitrax/analysis/TmccDecode.h"
#include "platform/Event.h"
#include "FakeFrameFace.h"

namespace {

// An engine that records what the instrument asks of it and answers from the test.
class ScriptEngine : public NullInstrumentEngine {
public:
    // A negative value here makes StartPlayback refuse. Zero or above lets the start through, and
    // the start then returns 0 whatever the value.
    int startResult = 0;
    int starts = 0, stops = 0;
    int state = 0;
    bool unlocked = false;
    uint64_t packets = 0;
    orbitrax::PlaySettings last;
    orbitrax::PlayModeSettings lastMode;
    std::vector<uint8_t> ram;

    // The settings are stored before the refusal check, while starts and state change after it. A
    // refused start therefore leaves starts at 0, which the refusal test relies on.
    int StartPlayback(const orbitrax::PlaySettings& s, const orbitrax::PlayModeSettings& m) override {
        last = s;
        lastMode = m;
        if (startResult < 0) return startResult;
        ++starts;
        state = orbitrax::kPlayRunning;
        return 0;
    }
    int StopPlayback() override {
        ++stops;
        state = 0;
        return 0;
    }
    int PausePlayback() override {
        // Works as a toggle: running becomes paused, and any state other than running becomes
        // running. It does not check that a playback was started, so a test has to start one first
        // for the result to mean anything.
        state = state == orbitrax::kPlayRunning ? orbitrax::kPlayPaused : orbitrax::kPlayRunning;
        return state;
    }
    uint64_t PlaybackPacketsInPass() const override { return packets; }
    // Set by hand. StartPlayback leaves it false, so an end message sent by a test counts as the
    // end of the current run unless the test sets this to true first.
    bool threadRunning = false;  // the engine's current play thread has not finished
    bool PlaybackRunning() const override { return threadRunning; }
    bool ClockUnlocked() override { return unlocked; }
    bool ramRefused = false;
    // When not refused, the call goes to the null engine's own allocation. The bytes a test offers
    // as the buffer are in ram, which is filled separately.
    int AllocateRamBuffer() override { return ramRefused ? -1 : NullInstrumentEngine::AllocateRamBuffer(); }
    std::string RamBufferError() const override { return ramRefused ? "Cannot allocate memory" : ""; }
    // An empty ram gives a null pointer together with size 0, so a test has to resize ram before
    // the instrument can find a buffer.
    uint8_t* RamBufferData(uint64_t& size) override {
        size = ram.size();
        return ram.empty() ? nullptr : ram.data();
    }
};

// The declaration order matters. The two controllers are built from references to the members
// above them, so those must be constructed earlier and destroyed later. The hooks hold the address
// of this object, so a Player must stay where it was built and not be copied or moved.
struct Player {
    CInstrument instrument;
    ScriptEngine engine;
    ScriptedUserInterface ui;
    FakeFrameFace face;
    platform::MessageQueue window;
    CFrameController frame{instrument, ui, face, window, nullptr};
    uint64_t uptime = 1000;
    PlayFileFacts facts;
    std::vector<std::string> remoteErrors;
    // The hooks read facts and uptime each time they are called, not when the controller is built.
    // That is why a test can change either one after the Player exists.
    CPlayController play{instrument, ui, face, window, frame,
                         CPlayController::Hooks{[this] { return facts; }, [this] { return uptime; },
                                                [this](const std::string& t) { remoteErrors.push_back(t); }}};

    Player() {
        instrument.SetEngine(&engine);
        instrument.SetUserInterface(&ui);
        // 188000 bytes hold 1000 packets of 188 bytes, the same number that the range in WithFile
        // covers.
        facts.fileSize = 188 * 1000;
        window.Attach();
    }
    void WithFile() {
        instrument.SetCurrentFile("/data/clip.ts");
        // Both ends are inclusive, so 0 to 999 is 1000 units. The percent checks count against
        // this total.
        instrument.SetStartStopPositions(0, 999);
    }
    intptr_t Send(uint32_t msg, uintptr_t w, intptr_t l = 0) { return Send({msg, w, l}); }
    // Besides passing on the result, this fails the test if the controller does not claim the
    // message. A message it ignores cannot pass for one that returned 0.
    intptr_t Send(const platform::Message& m) {
        intptr_t r = 0;
        EXPECT_TRUE(play.Handle(m, r));
        return r;
    }
    // Keeps the lamp events in the order they came and drops all other events, so a test can
    // compare the whole sequence, repeats included.
    std::vector<int> Lamps() const {
        std::vector<int> v;
        for (const auto& e : ui.Events())
            if (e.what == ScriptedUserInterface::EventKind::Lamp) v.push_back(e.value);
        return v;
    }
};

// The recorded value is the bare lamp state here. The record tests add a lamp number times 16 to
// it, see LampEvent.
constexpr int kPlayLit = 1, kPlayBlinking = 2, kPlayDark = 0;

TEST(PlayController, PlayKeyRefusalsShowTheirTexts) {
    struct Case {
        uint64_t uptime;
        bool file;
        int engineResult;
        const char* text;
    };
    // The cases run from the earliest refusal to the latest: the start-up wait, the absent file,
    // then two results of the engine itself. Uptime 40 with 60 s remaining adds up to 100, and the
    // other cases use 1000 to be well past that. The known engine code gets its own text, the
    // plain -1 the general one.
    const Case cases[] = {
        {40, true, 0, "Please wait for a finish of \"Windows\" initialization on background.\n (Approx. 60s remaining)"},
        {1000, false, 0, kSelectFile},
        {1000, true, orbitrax::kPlayCannotStart, "Error: cannot start"},
        {1000, true, -1, kStartError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Player p;
        p.uptime = c.uptime;
        if (c.file) p.WithFile();
        p.engine.startResult = c.engineResult;
        p.Send(platform::WM_COMMAND, orbitrax::kCmdPlay);
        EXPECT_EQ(p.ui.Messages(), std::vector<std::string>{c.text});
        EXPECT_EQ(p.engine.starts, 0);
        // No lamp event at all, not even lit and then dark again: the lamp is lit after the engine
        // has accepted the start.
        EXPECT_TRUE(p.Lamps().empty());
        EXPECT_NE(p.instrument.RunState(), RunState::Playing);
    }
}

TEST(PlayController, PlayStartsThenTogglesPauseAndStopPutsItAllAway) {
    Player p;
    p.WithFile();
    p.Send(platform::WM_COMMAND, orbitrax::kCmdPlay);
    ASSERT_EQ(p.engine.starts, 1);
    EXPECT_EQ(p.instrument.RunState(), RunState::Playing);
    ASSERT_FALSE(p.face.shown.empty());
    EXPECT_TRUE(p.face.shown.back().visible);
    // The count includes the stop position: 999 - 0 + 1 = 1000.
    EXPECT_EQ(p.face.shown.back().units, 1000u);
    // One digit is padded with a space to the width of two, so the text keeps its width when it
    // reaches a value such as 25%.
    EXPECT_EQ(p.face.shown.back().percentText, " 0%");

    p.Send(platform::WM_COMMAND, orbitrax::kCmdPlay);  // pause
    EXPECT_TRUE(p.instrument.IsPaused());
    EXPECT_TRUE(p.play.Status().paused);
    EXPECT_EQ(p.play.Status().firstIcon, 1);
    p.Send(platform::WM_COMMAND, orbitrax::kCmdPlay);  // resume: the icons of the phase before
    EXPECT_FALSE(p.instrument.IsPaused());
    EXPECT_EQ(p.play.Status().firstIcon, 0);

    // Stop is sent after a resume, so it ends a running playback and not a paused one.
    p.Send(platform::WM_COMMAND, orbitrax::kCmdStop);
    EXPECT_EQ(p.engine.stops, 1);
    EXPECT_NE(p.instrument.RunState(), RunState::Playing);
    EXPECT_FALSE(p.face.shown.back().visible);
    // The run's end is also an event that others can wait on, so a stop has to signal it as well
    // as change the state.
    EXPECT_TRUE(p.instrument.RunDone().IsSignalled());
    // One entry for each key press: start, pause, resume, stop. An extra lamp call on the way
    // would break the comparison.
    EXPECT_EQ(p.Lamps(), (std::vector<int>{kPlayLit, kPlayBlinking, kPlayLit, kPlayDark}));
}

TEST(PlayController, EngineMessagesDriveTheRunStatusAndTheEnd) {
    Player p;
    p.WithFile();
    p.Send(platform::WM_COMMAND, orbitrax::kCmdPlay);
    // Engine events are handed straight to the controller, without passing through the window's
    // queue, so each check sees the effect at once.
    p.play.OnEngineEvent({orbitrax::EngineEvent::Phase, orbitrax::kPhaseRamCopyFirst});
    EXPECT_EQ(p.play.Status().firstIcon, 1);
    EXPECT_EQ(p.play.Status().secondIcon, 4);
    p.play.OnEngineEvent({orbitrax::EngineEvent::Phase, orbitrax::kPhaseRam});
    EXPECT_EQ(p.play.Status().secondIcon, RunStatus::kHidden);

    // 250 of the 1000 packets in the range is 25%. The uptime hook stays at 1000, so the one
    // second of elapsed time comes from the single timer tick below.
    p.engine.packets = 250;
    p.Send(platform::WM_TIMER, CPlayController::kRunStatusTimer);
    EXPECT_EQ(p.play.Status().elapsedText, "00:00:01");
    EXPECT_EQ(p.play.Status().percentText, "25%");
    // The value is the number of passes and is shown as given. The percent falls to 0 at once,
    // although the scripted packet count is still 250: it is not worked out again from the engine
    // until the next tick.
    p.play.OnEngineEvent({orbitrax::EngineEvent::NewPass, 3});
    EXPECT_EQ(p.play.Status().passes, 3u);
    EXPECT_EQ(p.play.Status().percent, 0);

    // The end: a normal end shows nothing; a failure shows its text; both stop.
    p.play.OnEngineEvent({orbitrax::EngineEvent::RunEnded, orbitrax::kPlayEnded});
    EXPECT_TRUE(p.ui.Messages().empty());
    EXPECT_EQ(p.engine.stops, 1);
    // No Stop key is needed in between. The end event above already stopped the engine, so Play
    // means a new start here and not a pause.
    p.Send(platform::WM_COMMAND, orbitrax::kCmdPlay);
    p.play.OnEngineEvent({orbitrax::EngineEvent::RunEnded, orbitrax::kPlaySyncByteError});
    EXPECT_EQ(p.ui.Messages(), std::vector<std::string>{"Ts Sync Byte Error.\nPlease set Update mode to OFF."});
    EXPECT_EQ(p.engine.stops, 2);
}

TEST(PlayController, AnEndMessageOfAnEarlierPlaybackDoesNotStopTheNewOne) {
    // The old thread's end message waited in the queue while the window started the next playback.
    Player p;
    p.WithFile();
    p.Send(platform::WM_COMMAND, orbitrax::kCmdPlay);
    // Must be set after the start. An end message whose run is over finds no running thread, so a
    // thread that still runs tells the controller that the message belongs to an earlier playback.
    p.engine.threadRunning = true;
    p.play.OnEngineEvent({orbitrax::EngineEvent::RunEnded, orbitrax::kPlaySyncByteError});
    EXPECT_EQ(p.engine.stops, 0);
    EXPECT_TRUE(p.ui.Messages().empty());
    EXPECT_EQ(p.instrument.RunState(), RunState::Playing);
}

TEST(PlayController, OutputBufferEmptyOnlyWhilePlaying) {
    Player p;
    // Nothing plays yet, so the event must be dropped without a text. The same event after the
    // start shows that the run state makes the difference.
    p.play.OnEngineEvent({orbitrax::EngineEvent::PlayFifoEmpty, 0});
    EXPECT_TRUE(p.ui.Messages().empty());
    p.WithFile();
    p.Send(platform::WM_COMMAND, orbitrax::kCmdPlay);
    p.play.OnEngineEvent({orbitrax::EngineEvent::PlayFifoEmpty, 0});
    EXPECT_EQ(p.ui.Messages(), std::vector<std::string>{kOutputBufferEmpty});
}

TEST(PlayController, ClockUnlockStopsAPlaybackWithUpdateOnly) {
    for (bool update : {false, true}) {
        SCOPED_TRACE(update);
        Player p;
        p.WithFile();
        p.instrument.SetUpdate(update);
        p.Send(platform::WM_COMMAND, orbitrax::kCmdPlay);
        // The clock is still locked at the start and is lost afterwards, so it is the timer tick
        // that has to notice it.
        p.engine.unlocked = true;
        p.Send(platform::WM_TIMER, CPlayController::kRunStatusTimer);
        EXPECT_EQ(p.engine.stops, update ? 1 : 0);
        EXPECT_EQ(p.ui.Messages(), update ? std::vector<std::string>{kPllUnlocked} : std::vector<std::string>{});
    }
}

TEST(PlayController, RemoteStartReportsToTheRemoteSideNotABox) {
    Player p;
    // The refusal goes two ways: the code comes back as the message's result and the text goes to
    // the remote hook. No box may open, as nobody may be at the screen to close it.
    EXPECT_EQ(p.Send(orbitrax::RemoteRunMessage{orbitrax::RemoteRun::StartPlay}.ToMessage()), kNoDataFile);
    EXPECT_TRUE(p.ui.Messages().empty());
    EXPECT_EQ(p.remoteErrors, std::vector<std::string>{kSelectFile});
    p.WithFile();
    EXPECT_EQ(p.Send(orbitrax::RemoteRunMessage{orbitrax::RemoteRun::StartPlay}.ToMessage()), 0);
    // The playback was started from the remote side, so its later failure is reported there too,
    // in a shorter text than the box shows after a start by key.
    p.play.OnEngineEvent({orbitrax::EngineEvent::RunEnded, orbitrax::kPlaySyncByteError});
    EXPECT_EQ(p.remoteErrors.back(), "Ts Sync Byte Error");
    EXPECT_TRUE(p.ui.Messages().empty());
}

// ---- The start's arithmetic ----

TEST(PlaySettingsFromInstrument, PositionsBecomeOffsetsAndCounts) {
    struct Case {
        PositionUnit unit;
        bool nonTs;
        uint64_t start, stop;
        uint64_t offset, count;
    };
    // Packets 10 to 19 start at 10 * 204 = 2040 bytes and count 10. A super frame is 384 packets,
    // so frame 1 starts at 384 * 204 = 78336 bytes and frames 1 to 2 count 768 packets. In bytes,
    // 100 to 876 is 777, and the offset is the position itself.
    const Case cases[] = {
        {PositionUnit::Packets, false, 10, 19, 10 * 204, 10},
        {PositionUnit::SuperFrames, false, 1, 2, 78336, 2 * 384},
        {PositionUnit::Bytes, true, 100, 876, 100, 777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        Player p;
        p.WithFile();
        p.facts.filePacketSize = 204;
        p.facts.headerOffset = 16;
        if (c.nonTs) {
            p.instrument.SetPlayStreamType(ts::StreamType::NonTs);
            p.instrument.SetPacketSize(0);
        } else {
            p.instrument.SetPacketSize(204);
        }
        p.instrument.SetPositionUnit(c.unit);
        p.instrument.SetStartStopPositions(c.start, c.stop);
        orbitrax::PlaySettings s;
        orbitrax::PlayModeSettings m;
        ASSERT_EQ(p.instrument.BuildPlaySettings(p.facts, s, m), 0);
        EXPECT_EQ(s.startOffset, c.offset);
        EXPECT_EQ(s.count, c.count);
        // The header is passed on in its own field and is not added to startOffset, so whoever
        // seeks in the file has to add the two.
        EXPECT_EQ(s.headerOffset, 16);
        EXPECT_EQ(s.nonTs, c.nonTs);
        EXPECT_EQ(m.packetSize, c.nonTs ? 0 : 204);
        if (c.nonTs) {
            // Without a packet structure there is nothing to update, so the flag must be off
            // whatever the setting says.
            EXPECT_FALSE(s.update);
        }
    }
}

TEST(PlaySettingsFromInstrument, IsdbtRangeIsWholeFramesOfTheAnalysedLength) {
    // The frame length comes from the analysis as it stands (mode 1, guard code 0: 2112 packets); a
    // range of exactly one frame plays that frame (it was once doubled again and refused as too small).
    const uint32_t frame = orbitrax::analysis::IsdbtFrameLength(1, 0);
    struct Case {
        uint64_t start, stop;
        uint64_t offset, count;
    } cases[] = {
        {.start = 0, .stop = frame - 1, .offset = 0, .count = frame},
        {.start = 5, .stop = 5 + 2 * frame + 100, .offset = uint64_t{frame} * 204, .count = 2u * frame},
        {.start = frame, .stop = 2 * frame - 2, .offset = uint64_t{frame} * 204, .count = 0},
    };
    // With 2112 packets to a frame, the second case starts at 5, which rounds up to 2112. Its
    // length is 4325 packets, which holds 2 whole frames, so the count is 4224: it comes from the
    // length of the range, not from the rounded start. The third range is one packet short of a
    // frame and gives count 0, still with result 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Player p;
        p.WithFile();
        p.instrument.SetPlayStreamType(ts::StreamType::IsdbT);
        p.instrument.SetPacketSize(204);
        p.facts.filePacketSize = 204;
        p.facts.isdbtFrameLength = frame;
        // A header of exactly three packets, so that its share in firstPacketIndex can be seen as
        // the 3 added below. In the second case the index is 2112 + 3 = 2115.
        p.facts.headerOffset = 204 * 3;
        p.instrument.SetStartStopPositions(c.start, c.stop);
        orbitrax::PlaySettings s;
        orbitrax::PlayModeSettings m;
        ASSERT_EQ(p.instrument.BuildPlaySettings(p.facts, s, m), 0);
        EXPECT_EQ(s.startOffset, c.offset);  // rounded up
        EXPECT_EQ(s.count, c.count);         // rounded down
        EXPECT_EQ(s.firstPacketIndex, static_cast<int64_t>(c.offset / 204) + 3);
        EXPECT_TRUE(s.tdtTotUpdate);
    }
}

TEST(PlaySettingsFromInstrument, RamModeNeedsTheRangeToFitWhenTheFileDoesNot) {
    Player p;
    p.WithFile();
    p.instrument.SetRamSource(true);
    // Room for 500 packets, half of the file. The full range must be refused, and 0 to 499 fills
    // the buffer to the last byte, which still fits.
    p.engine.ram.resize(188 * 500);
    orbitrax::PlaySettings s;
    orbitrax::PlayModeSettings m;
    EXPECT_EQ(p.instrument.BuildPlaySettings(p.facts, s, m), kRamBufferTooSmall);  // 1000 packets
    p.instrument.SetStartStopPositions(0, 499);
    ASSERT_EQ(p.instrument.BuildPlaySettings(p.facts, s, m), 0);
    EXPECT_TRUE(s.ramMode);
    EXPECT_EQ(s.ram.size, 188u * 500);
    EXPECT_TRUE(s.ram.reload);
}

TEST(PlaySettingsFromInstrument, RamModeRefusedBySystemShowsItsTextAndStaysOff) {
    Player p;
    p.engine.ramRefused = true;
    // The setting is taken over after the allocation has succeeded. On refusal the engine's own
    // text is shown and the instrument stays out of RAM mode.
    EXPECT_EQ(p.instrument.SetRamSource(true), -1);
    EXPECT_EQ(p.ui.Messages(), std::vector<std::string>{"Cannot allocate memory"});
    EXPECT_FALSE(p.instrument.Settings().m_ramSource);
}

TEST(PlaySettingsFromInstrument, UpdateIsOffForMtmccAndPartialTs) {
    // Update is switched on for all three types, and Arib is the control that keeps it. Without
    // it, a flag that was never passed on would go unnoticed.
    for (ts::StreamType type : {ts::StreamType::MTmcc, ts::StreamType::PartialTs, ts::StreamType::Arib}) {
        SCOPED_TRACE(ts::StreamTypeLabel(type));
        Player p;
        p.WithFile();
        p.instrument.SetUpdate(true);
        p.instrument.SetPlayStreamType(type);
        orbitrax::PlaySettings s;
        orbitrax::PlayModeSettings m;
        ASSERT_EQ(p.instrument.BuildPlaySettings(p.facts, s, m), 0);
        EXPECT_EQ(s.update, type == ts::StreamType::Arib);
        EXPECT_EQ(s.internalReference, type == ts::StreamType::PartialTs);
    }
}

}  // namespace
