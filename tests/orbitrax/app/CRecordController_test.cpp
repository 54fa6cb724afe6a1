// The frame's record side over a scripted engine: the mode switches, the Record key (start, trigger,
// size from time), the engine's messages with the record lamp, the status timer's rate text and the
// refusals.

#include "orbitrax/app/CRecordController.h"

#include <gtest/gtest.h>

#include "FakeFrameFace.h"
#include "orbitrax/app/CFrameController.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "orbitrax/engine/RecordCapture.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/DriveMap.h"
#include "platform/Event.h"

namespace {

// Stands in for the capture side of the engine. Requests are stored in full for the tests to
// check, while rate, port status and input facts are plain fields that a test changes between
// calls. No thread runs, so phases and ends happen when a test sends the event.
class ScriptEngine : public NullInstrumentEngine {
public:
    int monitorResult = 0;
    int monitorStarts = 0, monitorStops = 0, restarts = 0, stops = 0;
    uint64_t rate = 0;
    bool capturing = false, waiting = false;
    uint64_t captures = 0;
    std::vector<orbitrax::CaptureSettings> requests;
    std::vector<uint8_t> ram;
    std::string portStatus;
    orbitrax::InputFacts facts;

    int StartInputMonitor() override {
        // A refused start returns before it is counted, so monitorStarts holds accepted starts.
        if (monitorResult < 0) return monitorResult;
        ++monitorStarts;
        return 0;
    }
    int StopInputMonitor() override {
        ++monitorStops;
        return 0;
    }
    // The running flag and the count of captures change together here. StopCapture clears the flag
    // but leaves the count, so the count tells one capture from the next.
    int RequestCapture(const orbitrax::CaptureSettings& s) override {
        requests.push_back(s);
        capturing = true;
        ++captures;
        return 0;
    }
    bool CaptureRunning() const override { return capturing; }
    uint64_t CapturesStarted() const override { return captures; }
    void StopCapture() override {
        ++stops;
        capturing = false;
    }
    // Returns whether a capture was waiting for its trigger, and does not clear the flag. With
    // waiting at false, a second Record key press ends in a beep.
    bool TriggerCapture() override { return waiting; }
    void RestartInputDetection() override { ++restarts; }
    uint64_t MeasuredInputRate() const override { return rate; }
    std::string InputPortStatus() const override { return portStatus; }
    // Returned by value, so the controller sees a change to facts at its next call and holds no
    // reference into the script. The type is written with its namespace because the method has the
    // same name.
    orbitrax::InputFacts InputFacts() const override { return facts; }
    uint8_t* RamBufferData(uint64_t& size) override {
        size = ram.size();
        return ram.empty() ? nullptr : ram.data();
    }
};

// Packs lamp and state into one number, lamp times 16 plus state, so a state has to stay below 16
// to remain apart from the lamp.
int LampEvent(orbitrax::LampState state) { return int(orbitrax::Lamp::Record) * 16 + int(state); }

// As with the play side, the order of members matters: the controllers refer to the members above
// them, and the hooks hold this object's address, so it must not be copied or moved.
struct Recorder {
    CInstrument instrument;
    ScriptEngine engine;
    ScriptedUserInterface ui;
    FakeFrameFace face;
    platform::MessageQueue window;
    CFrameController frame{instrument, ui, face, window, nullptr};
    bool playStopped = false, reopened = false;
    std::vector<std::string> remoteErrors;
    CRecordController record{
        instrument,
        ui,
        face,
        window,
        frame,
        CRecordController::Hooks{[] { return uint64_t{1000}; }, [this] { playStopped = true; },
                                 [this] { reopened = true; },
                                 [this](const std::string& t) { remoteErrors.push_back(t); }}};

    Recorder() {
        instrument.SetEngine(&engine);
        instrument.SetUserInterface(&ui);
        instrument.RecordRun().pollMs = 0;
        // A fixed target name in drive-letter form. The capture request must carry the host path
        // made from it, which the Record key test works out through the same drive map.
        instrument.RecordRun().SetRecordFileSources([] { return std::string("E:\\cap\\20261215-00.trp"); });
        window.Attach();
    }
    std::vector<int> Lamps() const {
        std::vector<int> v;
        for (const auto& e : ui.Events())
            if (e.what == ScriptedUserInterface::EventKind::Lamp) v.push_back(e.value);
        return v;
    }
    void Event(orbitrax::EngineEvent e, intptr_t v = 0) { record.OnEngineEvent({e, v}); }
};

}  // namespace

TEST(RecordController, RecordModeStartsTheMonitorOrStaysInPlayModeWithTheError) {
    Recorder r;
    EXPECT_EQ(r.record.EnterRecordMode(), 0);
    EXPECT_EQ(r.instrument.SystemMode(), SystemMode::Record);
    EXPECT_TRUE(r.instrument.IsRunThreadRunning());
    EXPECT_EQ(r.face.modeMenus.back(), SystemMode::Record);
    EXPECT_EQ(r.record.EnterPlayMode(), 0);
    EXPECT_EQ(r.instrument.SystemMode(), SystemMode::Play);
    EXPECT_EQ(r.engine.monitorStops, 1);
    EXPECT_TRUE(r.reopened);

    // A second, fresh set for the failure. The error code is returned, its text is shown, and the
    // mode must still be Play with no run thread marked as running.
    Recorder f;
    f.engine.monitorResult = orbitrax::kCaptureCannotStart;
    EXPECT_EQ(f.record.EnterRecordMode(), orbitrax::kCaptureCannotStart);
    EXPECT_EQ(f.instrument.SystemMode(), SystemMode::Play);
    EXPECT_FALSE(f.instrument.IsRunThreadRunning());
    EXPECT_EQ(f.ui.Messages(), std::vector<std::string>{"Error: cannot start"});
}

TEST(RecordController, RecordKeyStartsACaptureOfTheTargetAndThenPullsTheTrigger) {
    Recorder r;
    r.instrument.SetTargetBySize(true);
    r.instrument.SetRecordSizeMB(10);
    r.instrument.SetTriggerPercent(35);
    ASSERT_EQ(r.record.EnterRecordMode(), 0);
    r.record.OnRecordKey();  // no input measured yet: nothing happens
    EXPECT_TRUE(r.engine.requests.empty());

    r.engine.rate = 20'000'000;
    r.record.OnRecordKey();
    ASSERT_EQ(r.engine.requests.size(), 1u);
    // A reference into the vector, good until another request is added. The key press further down
    // pulls the trigger and adds none.
    const auto& c = r.engine.requests[0];
    EXPECT_EQ(c.targetBytes, 10u << 20);
    EXPECT_EQ(c.preTriggerBytes, 3u << 20);  // 35 % of 10 MiB, cut to whole MiB
    EXPECT_FALSE(c.ram);
    EXPECT_EQ(c.path, platform::Drives().ToHost("E:\\cap\\20261215-00.trp"));
    // The ring file goes to the top folder of the target's own drive, here E, and not beside the
    // target in cap.
    EXPECT_EQ(c.ringPath, platform::Drives().DriveFolder('E') + "/tmp$$$.trp");
    EXPECT_TRUE(r.instrument.IsRecording());
    EXPECT_EQ(r.instrument.RunState(), RunState::Capturing);

    r.Event(orbitrax::EngineEvent::Phase, orbitrax::kPhaseWaitTrigger);
    // The phase event tells the controller about the wait, while this flag makes the engine accept
    // the trigger. The test needs both, since the script does not link them.
    r.engine.waiting = true;
    r.record.OnRecordKey();  // the trigger
    EXPECT_EQ(r.ui.ErrorBeeps(), 0);
    r.Event(orbitrax::EngineEvent::Phase, orbitrax::kPhaseTriggered);
    // The script does not end a capture by itself, so the flag is cleared before the end event is
    // sent, as the engine would already be idle by then.
    r.engine.capturing = false;
    r.Event(orbitrax::EngineEvent::CaptureEnded);
    EXPECT_FALSE(r.instrument.IsRecording());
    // Lit at the start, blinking while the trigger is awaited, lit once it has come, dark at the
    // end.
    EXPECT_EQ(r.Lamps(), (std::vector<int>{LampEvent(orbitrax::LampState::Lit), LampEvent(orbitrax::LampState::Blinking),
                                           LampEvent(orbitrax::LampState::Lit), LampEvent(orbitrax::LampState::Dark)}));
    // A wait of zero returns at once, so this asks whether the event is signalled without holding
    // up the test.
    EXPECT_TRUE(r.instrument.RunDone().Wait(0));
}

TEST(RecordController, TargetByTimeBecomesASizeAtTheMeasuredRate) {
    Recorder r;
    r.instrument.SetTargetBySize(false);
    r.instrument.SetRecordSeconds(10);
    ASSERT_EQ(r.record.EnterRecordMode(), 0);
    // 16777216 bits are 2097152 bytes a second, so 10 seconds make 20 MiB. The rate is set after
    // record mode is entered, which shows that the size is worked out at the key press. The result
    // also replaces the size setting.
    r.engine.rate = 16'777'216;  // 2 MiB/s
    r.record.OnRecordKey();
    EXPECT_EQ(r.instrument.Settings().m_recordSizeMB, 20);
    ASSERT_EQ(r.engine.requests.size(), 1u);
    EXPECT_EQ(r.engine.requests[0].targetBytes, 20u << 20);
}

TEST(RecordController, RefusalsLeaveTheInstrumentAsItWas) {
    Recorder r;
    // Play mode: the Record key beeps while playing.
    r.instrument.SetRunThreadRunning(true);
    r.record.OnRecordKey();
    EXPECT_EQ(r.ui.ErrorBeeps(), 1);
    // Cleared again so that the beep case does not leak into the cases below, which share this
    // Recorder.
    r.instrument.SetRunThreadRunning(false);

    // RAM mode with a target larger than the buffer.
    r.instrument.SetTargetBySize(true);
    r.instrument.SetRamSource(true);
    // A buffer of 1 MiB. The size setting has not been touched yet and is larger, so the first
    // capture is refused; 1 MiB then fits exactly.
    r.engine.ram.resize(1u << 20);
    ASSERT_EQ(r.record.EnterRecordMode(), 0);
    r.engine.rate = 1'000'000;
    r.record.OnRecordKey();
    EXPECT_TRUE(r.engine.requests.empty());
    EXPECT_EQ(r.ui.Messages(), std::vector<std::string>{kCaptureTooLargeForRam});
    EXPECT_FALSE(r.instrument.IsRecording());

    // During a capture a setting change is refused, and a second key press that no trigger waits for beeps.
    r.instrument.SetRecordSizeMB(1);
    r.record.OnRecordKey();
    ASSERT_TRUE(r.instrument.IsRecording());
    EXPECT_TRUE(r.engine.requests[0].ram);
    EXPECT_EQ(r.instrument.SetThroughOut(true), kInstrumentRefused);
    // The earlier beep is still in the count, so the check is for one more and not for a fixed
    // number.
    const int beeps = r.ui.ErrorBeeps();
    r.record.OnRecordKey();
    EXPECT_EQ(r.ui.ErrorBeeps(), beeps + 1);
}

TEST(RecordController, EngineFailuresAndOverflowEndTheCaptureWithTheirTexts) {
    struct Case {
        orbitrax::EngineEvent event;
        intptr_t value;
        const char* text;
    };
    // The first two carry a result code that picks the text. The full input buffer is an event of
    // its own with no code, yet it ends the capture in the same way.
    for (const Case& c : {Case{orbitrax::EngineEvent::RunEnded, orbitrax::kCaptureWriteError, "File write error."},
                          Case{orbitrax::EngineEvent::RunEnded, orbitrax::kCaptureNoData, "I/O Read Error."},
                          Case{orbitrax::EngineEvent::RecordFifoFull, 0, kInputBufferFull}}) {
        SCOPED_TRACE(c.text);
        Recorder r;
        r.instrument.SetTargetBySize(true);
        ASSERT_EQ(r.record.EnterRecordMode(), 0);
        r.engine.rate = 1'000'000;
        r.record.OnRecordKey();
        ASSERT_TRUE(r.instrument.IsRecording());
        // The scripted engine still reports a running capture here, so it is the event alone that
        // makes the controller end it.
        r.Event(c.event, c.value);
        EXPECT_FALSE(r.instrument.IsRecording());
        EXPECT_EQ(r.ui.Messages(), std::vector<std::string>{c.text});
        EXPECT_EQ(r.Lamps().back(), LampEvent(orbitrax::LampState::Dark));
    }
}

TEST(RecordController, StatusTimerShowsTheRateAndRestartsDetectionWithoutInput) {
    struct Case {
        uint64_t rate;
        std::string port;
        std::string text;
        bool noSignal;
    };
    // The rate is rounded to five decimals: 38.785317 becomes 38.78532. A port status follows
    // after one space, and an empty one adds nothing. A rate of 0 counts as no signal and restarts
    // detection. At 300 Mbit/s the text stays empty, but that is not taken as no signal, so no
    // restart follows.
    for (const Case& c : {Case{38'785'317, "", "38.78532Mbps", false},
                          Case{10'000'000, "RTP lost 3 reordered 1", "10.00000Mbps RTP lost 3 reordered 1", false},
                          Case{0, "", "0.00000Mbps", true}, Case{300'000'000, "", "", false}}) {
        SCOPED_TRACE(c.text);
        Recorder r;
        ASSERT_EQ(r.record.EnterRecordMode(), 0);
        r.engine.rate = c.rate;
        r.engine.portStatus = c.port;
        r.record.OnStatusTimer();
        EXPECT_EQ(r.record.RateText(), c.text);
        EXPECT_EQ(r.record.NoSignal(), c.noSignal);
        EXPECT_EQ(r.engine.restarts, c.noSignal ? 1 : 0);
    }
}

TEST(RecordController, StatusTimerShowsTheInputInTheTreeAsItChanges) {
    using orbitrax::analysis::RenderDescription;
    Recorder r;
    ASSERT_EQ(r.record.EnterRecordMode(), 0);
    r.engine.rate = 56'610'000;
    // A reference to the script's own facts, so each change below is what the controller reads at
    // the next tick.
    orbitrax::InputFacts& f = r.engine.facts;
    f.synced = true;
    f.type = ts::StreamType::MTmcc;
    f.packetSize = 204;
    f.tmcc.ts[0] = {.tsId = 0x40F1, .slotCount = 48, .firstModulation = 7, .firstSlots = 48};
    // Raised along with each new configuration, as a count of decodes and not a flag.
    f.tmccDecodes = 1;
    r.record.OnStatusTimer();
    ASSERT_FALSE(r.face.inputs.empty());
    EXPECT_EQ(RenderDescription(r.face.inputs.back()), "M-TMCC\n  TSID:0x40F1, TC8PSK/48\n");
    // The tick does more than draw the tree: it also carries the detected type and packet size
    // over to the instrument.
    EXPECT_EQ(r.instrument.RecordStreamType(), ts::StreamType::MTmcc);
    EXPECT_EQ(r.instrument.RecordPacketSize(), 204u);

    // A new configuration on the input is shown at the next tick.
    f.tmcc.ts[0] = {.tsId = 0x40F1, .slotCount = 24, .firstModulation = 7, .firstSlots = 24};
    f.tmcc.ts[1] = {.tsId = 0x40F2, .slotCount = 24, .firstModulation = 2, .firstSlots = 24};
    f.tmccDecodes = 2;
    r.record.OnStatusTimer();
    // The 48 slots are now split evenly over two streams, and each gets a line with its own
    // modulation and slot count.
    EXPECT_EQ(RenderDescription(r.face.inputs.back()),
              "M-TMCC\n  TSID:0x40F1, TC8PSK/24\n  TSID:0x40F2, QPSK(1/2)/24\n");

    // While the monitor looks for the input again, nothing of what it found before is shown.
    f.synced = false;
    // The type and both streams are still in the facts. With synced off, the heading stays and the
    // stream lines go.
    r.record.OnStatusTimer();
    EXPECT_EQ(RenderDescription(r.face.inputs.back()), "M-TMCC\n");

    // A zero rate goes before everything else: even the heading of the known type gives way to the
    // no-signal text.
    r.engine.rate = 0;
    r.record.OnStatusTimer();
    EXPECT_EQ(RenderDescription(r.face.inputs.back()), "No Signal\n");
    EXPECT_TRUE(r.instrument.RecordNoSignal()) << "the status panes of the input are cleared";
}
