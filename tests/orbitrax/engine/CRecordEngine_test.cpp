// The record thread: the input monitor recognising what comes in (and finding it again after a loss),
// captures requested from the main thread, failures sent as code 4, and the whole path over the
// simulated board in virtual time.

#include "orbitrax/engine/CRecordEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "RecordStreamFixture.h"
#include "SimCardFixture.h"
#include "orbitrax/engine/CRecordSource.h"
#include "tests/support/IsdbStreams.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

using namespace orbitrax;
using cardtest::WaitUntil;
using recordtest::LoopSource;

namespace {

struct Messages {
    std::mutex lock;
    std::vector<platform::Message> list;
    RecordEngineSinks Sinks() {
        auto add = [this](platform::Message m) {
            std::lock_guard<std::mutex> g(lock);
            list.push_back(m);
        };
        return {add, add};
    }
    std::vector<intptr_t> Values(EngineEvent event) {
        std::lock_guard<std::mutex> g(lock);
        std::vector<intptr_t> v;
        for (auto& m : list)
            if (m.msg == WM_ENGINE_ERROR && m.wParam == static_cast<uintptr_t>(event)) v.push_back(m.lParam);
        return v;
    }
    bool Has(uint32_t msg, uintptr_t w, intptr_t l) {
        std::lock_guard<std::mutex> g(lock);
        for (auto& m : list)
            if (m.msg == msg && m.wParam == w && m.lParam == l) return true;
        return false;
    }
};

std::vector<uint8_t> DvbProgramme() { return test::ProgrammeAtRate(188 * 3000, 10.0); }

}  // namespace

TEST(RecordEngine, MonitorRecognisesWhatComesIn) {
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        ts::StreamType standard;
        uint32_t packetSize;
        ts::StreamType type;
        bool tables;  // the analysis fills the tree
    };
    test::IsdbtSpec isdbt;
    isdbt.units = 4000;
    isdbt.iip = test::IsdbtIip(1, 0, false);
    const std::vector<Case> cases = {
        {"DVB programme", DvbProgramme(), ts::StreamType::Dvb, 188, ts::StreamType::Dvb, true},
        {"208-byte units", test::ProgrammeAtRate(208 * 3000, 10.0, 208), ts::StreamType::Mpeg2, 208,
         ts::StreamType::Mpeg2, true},
        {"M-TMCC", test::MtmccFile(40, test::Bytes(64, 0)), ts::StreamType::Arib, 204, ts::StreamType::MTmcc, false},
        {"S-TMCC", test::StmccFile(4160, 4, 0, {0x70, 0x20, 0x00, 0, 0, 0x40, 0x10}), ts::StreamType::Arib, 204,
         ts::StreamType::STmcc, true},
        {"ISDB-T", test::IsdbtFile(isdbt), ts::StreamType::Arib, 204, ts::StreamType::IsdbT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopSource source(c.stream);
        Messages messages;
        CRecordEngine engine(source, messages.Sinks());
        ASSERT_EQ(engine.Start(c.standard), 0);
        ASSERT_TRUE(WaitUntil([&] { return engine.Facts().synced && engine.Facts().packets > 3000; }, 20));
        EXPECT_EQ(engine.Facts().packetSize, c.packetSize);
        EXPECT_EQ(engine.Facts().type, c.type);
        if (c.tables) {
            EXPECT_TRUE(WaitUntil([&] { return engine.Tables().phase == analysis::CLiveAnalysis::Phase::Classification; }, 20));
            EXPECT_FALSE(engine.Tables().entries.empty());
        }
        if (c.standard == ts::StreamType::Arib) {
            EXPECT_TRUE(messages.Has(WM_MODULATOR_CHANNEL, 2, c.type == ts::StreamType::IsdbT ? 1 : 0));
        }
        EXPECT_EQ(engine.Stop(1), 0);
        EXPECT_FALSE(engine.Running());
        EXPECT_FALSE(source.Running());
    }
}

TEST(RecordEngine, MonitorFindsTheInputAgainAfterItWasLostOrStopped) {
    LoopSource source(DvbProgramme());
    Messages messages;
    CRecordEngine engine(source, messages.Sinks());
    ASSERT_EQ(engine.Start(ts::StreamType::Dvb), 0);
    ASSERT_TRUE(WaitUntil([&] { return engine.Facts().synced; }));
    // Junk: more than three units without a sync byte start the detection again.
    source.Replace(std::vector<uint8_t>(188 * 100, 0x00));
    ASSERT_TRUE(WaitUntil([&] { return !engine.Facts().synced; }));
    source.Replace(DvbProgramme());
    ASSERT_TRUE(WaitUntil([&] { return engine.Facts().synced && engine.Facts().detections >= 2; }));
    // No input: the status timer's restart waits for it and detects it again when it comes back.
    source.paused = true;
    engine.RestartDetection();
    source.paused = false;
    ASSERT_TRUE(WaitUntil([&] { return engine.Facts().synced && engine.Facts().detections >= 3; }));
    EXPECT_EQ(engine.MonitorState(), kMonitorRunning);
    EXPECT_EQ(engine.Stop(1), 0);
}

TEST(RecordEngine, StopEndsAThreadThatWaitsForInput) {
    LoopSource source(DvbProgramme());
    source.paused = true;
    Messages messages;
    CRecordEngine engine(source, messages.Sinks());
    ASSERT_EQ(engine.Start(ts::StreamType::Dvb), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(engine.Stop(1), 0);
    EXPECT_FALSE(engine.Running());
}

TEST(RecordEngine, CaptureRunsOnTheRecordThreadAndReturnsToMonitoring) {
    test::TempDir dir;
    recordtest::ScriptedSource source;
    Messages messages;
    CRecordEngine engine(source, messages.Sinks());
    ASSERT_EQ(engine.Start(ts::StreamType::Mpeg2), 0);
    ASSERT_TRUE(WaitUntil([&] { return engine.Facts().synced; }));

    CaptureSettings s;
    s.targetBytes = 1u << 20;
    s.path = dir.File("a.trp");
    engine.SetCapture(s);
    engine.RequestCapture();
    ASSERT_TRUE(WaitUntil([&] { return messages.Values(EngineEvent::CaptureEnded).size() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return !engine.Capturing() && engine.MonitorState() == kMonitorRunning; }));
    const auto file = recordtest::ReadAll(s.path);
    EXPECT_EQ(file.size(), 1u << 20);
    EXPECT_GE(recordtest::MatchStream(file), 0);

    // A failure goes to the window as code 4 with its result, and monitoring goes on.
    s.path = dir.Path() + "/missing/b.trp";
    engine.SetCapture(s);
    engine.RequestCapture();
    ASSERT_TRUE(WaitUntil([&] { return messages.Values(EngineEvent::RunEnded).size() == 1; }));
    EXPECT_EQ(messages.Values(EngineEvent::RunEnded)[0], kCaptureCannotOpen);
    ASSERT_TRUE(WaitUntil([&] { return !engine.Capturing() && engine.MonitorState() == kMonitorRunning; }));
    EXPECT_EQ(engine.Stop(1), 0);
}

namespace {

// The record engine over the simulated board in virtual time, its input fed through a pipe port with the
// numbered stream of `form`.
struct SimRecord {
    cardtest::SimCard sim;
    std::shared_ptr<hwsim::Pipe> pipe;
    recordtest::StreamForm form;
    uint64_t fed = 0;

    explicit SimRecord(const char* name, recordtest::StreamForm f = {}) : form(f) {
        EXPECT_EQ(sim.card->OpenCard(), 0);
        std::unique_ptr<hwsim::StreamPort> port;
        std::string error;
        EXPECT_EQ(
            hwsim::OpenStreamPort(std::string("pipe:") + name, hwsim::PortDirection::Input, port, error), 0);
        sim.Board().SetRecordPort(std::move(port));
        pipe = hwsim::Pipe::Get(name);
        pipe->TakeAll();
        sim.Board().SetInputRate(80'000'000);  // 1 MB per 100 ms of board time
    }
    void Feed(std::size_t bytes) {
        const auto b = recordtest::StreamBytes(fed, bytes, form);
        pipe->Push(b.data(), b.size());
        fed += bytes;
    }
    // Board time runs on while the record FIFO has room for the next step's input (a slow machine, or a
    // sanitizer, makes the record thread slower than virtual time), so the input is never more than the
    // FIFO holds: an overflow in these tests is the engine's fault, not the machine's.
    bool Run(const std::function<bool()>& until) {
        constexpr uint64_t kStepNs = 5'000'000;
        constexpr uint64_t kRoomForAStep = 80'000'000 / 8 * kStepNs / 1'000'000'000 + 4096;
        for (int i = 0; i < 40000 && !until(); ++i) {
            if (sim.Board().GetStats().recordLevel + kRoomForAStep <= (8u << 20)) sim.Board().Advance(kStepNs);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return until();
    }
};

}  // namespace

TEST(RecordEngine, CaptureFromTheSimulatedBoardIsAByteExactSliceOfTheInput) {
    struct Case {
        const char* name;
        recordtest::StreamForm form;
        ts::StreamType standard;
        bool ram;
        uint64_t preTrigger;
        std::vector<intptr_t> phases;
    };
    const recordtest::StreamForm stmcc = recordtest::Stmcc(12);
    const std::vector<Case> cases = {
        {"TS, disk with a trigger", {}, ts::StreamType::Mpeg2, false, 1u << 20, {5, 9, 10, 6}},
        {"S-TMCC, disk", stmcc, ts::StreamType::Arib, false, 0, {5}},
        {"S-TMCC, disk with a trigger", stmcc, ts::StreamType::Arib, false, 1u << 20, {5, 9, 10, 6}},
        {"S-TMCC, RAM", stmcc, ts::StreamType::Arib, true, 0, {7, 8}},
        {"S-TMCC, RAM with a trigger", stmcc, ts::StreamType::Arib, true, 1u << 20, {7, 9, 10, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimRecord rig("record-engine-sim", c.form);
        rig.Feed(32u << 20);
        CCardRecordSource source(*rig.sim.card, 10, 10);
        Messages messages;
        CRecordEngine engine(source, messages.Sinks());
        test::TempDir dir;
        ASSERT_EQ(engine.Start(c.standard), 0);
        ASSERT_TRUE(rig.Run([&] { return engine.Facts().synced; }));
        if (c.form.stmccPeriod) {
            EXPECT_EQ(engine.Facts().type, ts::StreamType::STmcc);
            EXPECT_EQ(engine.Facts().stmccPeriod, c.form.stmccPeriod);
        }
        std::vector<uint8_t> ram(c.ram ? 2u << 20 : 0);
        CaptureSettings s;
        s.targetBytes = 2u << 20;
        s.preTriggerBytes = c.preTrigger;
        s.ram = c.ram;
        s.ramBuffer = ram.data();
        s.ramSize = ram.size();
        s.path = dir.File("capture.trp");
        s.ringPath = dir.File("tmp$$$.trp");
        engine.SetCapture(s);
        engine.RequestCapture();
        if (c.preTrigger) {
            ASSERT_TRUE(rig.Run([&] { return engine.WaitingForTrigger(); }));
            ASSERT_TRUE(engine.Trigger());
        }
        ASSERT_TRUE(rig.Run([&] { return !messages.Values(EngineEvent::CaptureEnded).empty(); }));
        const auto file = recordtest::ReadAll(s.path);
        const int64_t at = recordtest::MatchStream(file, c.form);
        ASSERT_GE(at, 0) << "not one contiguous slice of the input";
        // Before its first byte a capture gives up less than a packet; an S-TMCC one, which begins on a
        // super-frame start, two super-frames and a block at most.
        const uint64_t superFrame = c.form.SuperFrameUnits() * c.form.unit;
        if (superFrame) {
            EXPECT_EQ(static_cast<uint64_t>(at) % superFrame, 0u) << "not a super-frame start";
        }
        EXPECT_GT(file.size(), s.targetBytes - (superFrame ? 2 * superFrame + 4096 : c.form.unit));
        EXPECT_LE(file.size(), s.targetBytes);
        EXPECT_EQ(messages.Values(EngineEvent::Phase), c.phases);
        EXPECT_EQ(rig.sim.Board().GetStats().recordOverflows, 0u);
        EXPECT_EQ(engine.Stop(1), 0);
    }
}
