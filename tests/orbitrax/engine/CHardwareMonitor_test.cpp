#include "orbitrax/engine/CHardwareMonitor.h"

#include <gtest/gtest.h>

#include "SimCardFixture.h"

using namespace orbitrax;
using cardtest::SimCard;
using cardtest::WaitUntil;

namespace {

struct FakeHost : CHardwareMonitorHost {
    std::mutex lock;
    std::vector<EngineEventMessage> posts;
    std::atomic<bool> recording{false}, playing{false}, fileListPlaying{false};
    std::atomic<int> captureStops{0}, captureMarks{0}, fileListStops{0};

    void PostEngineError(EngineEventMessage event) override {
        std::lock_guard<std::mutex> g(lock);
        posts.push_back(event);
    }
    bool CaptureRecording() override { return recording; }
    void StopCapture() override { ++captureStops; }
    void MarkCaptureStopped() override { ++captureMarks; }
    bool PlaybackRunning() override { return playing; }
    bool FileListPlayRunning() override { return fileListPlaying; }
    void StopFileListPlay() override { ++fileListStops; }

    std::vector<EngineEvent> Codes() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<EngineEvent> codes;
        for (auto& p : posts)
            codes.push_back(p.event);
        return codes;
    }
};

struct MonitorRig {
    SimCard sim;
    FakeHost host;
    std::atomic<int64_t> now{1'000'000};
    std::unique_ptr<CHardwareMonitor> monitor;

    MonitorRig() {
        EXPECT_EQ(sim.card->OpenCard(), 0);
        MonitorTimings t;
        t.waitMs = 50;
        t.nowMs = [this] { return now.load(); };
        monitor = std::make_unique<CHardwareMonitor>(*sim.card, host, t);
        EXPECT_EQ(monitor->Start(), 0);
    }
    ~MonitorRig() { monitor->Stop(); }

    // Signals the event and waits until the monitor has taken it and is waiting again, so its reaction
    // is complete however slowly the thread is scheduled (nothing else waits on these events here).
    void Fire(const char* name) {
        auto e = platform::Event::Open(name);
        ASSERT_NE(e, nullptr);
        e->Set();
        ASSERT_TRUE(WaitUntil([&] { return !e->IsSignalled() && e->WaitingThreads() > 0; }));
    }
};

}  // namespace

TEST(HardwareMonitor, ExternalTriggerIsReportedOnlyWhileArmed) {
    MonitorRig rig;
    rig.Fire("KivaExtTrigEvent");
    EXPECT_TRUE(rig.host.Codes().empty());
    ASSERT_EQ(rig.sim.card->ArmExternalTrigger(true), 0);
    rig.Fire("KivaExtTrigEvent");
    EXPECT_EQ(rig.host.Codes(), std::vector<EngineEvent>{EngineEvent::ExternalStartStop});
}

TEST(HardwareMonitor, RecordFifoFullStopsARecordingCaptureOrOnlyMarksIt) {
    MonitorRig rig;
    rig.Fire("KivaFullFIFOEvent");
    EXPECT_TRUE(rig.host.Codes().empty());
    EXPECT_EQ(rig.host.captureMarks.load(), 1);
    rig.host.recording = true;
    rig.Fire("KivaFullFIFOEvent");
    EXPECT_EQ(rig.host.Codes(), std::vector<EngineEvent>{EngineEvent::RecordFifoFull});
    EXPECT_EQ(rig.host.captureStops.load(), 1);
}

TEST(HardwareMonitor, PlayFifoEmptyIsReportedAtMostOncePerMinuteDuringPlayback) {
    MonitorRig rig;
    rig.Fire("KivaEmptyFIFOEvent");  // nothing runs
    EXPECT_TRUE(rig.host.Codes().empty());

    rig.host.playing = true;
    rig.Fire("KivaEmptyFIFOEvent");
    rig.now += 59'999;
    rig.Fire("KivaEmptyFIFOEvent");
    EXPECT_EQ(rig.host.Codes().size(), 1u);
    rig.now += 1;
    rig.Fire("KivaEmptyFIFOEvent");
    EXPECT_EQ(rig.host.Codes(), (std::vector<EngineEvent>{EngineEvent::PlayFifoEmpty, EngineEvent::PlayFifoEmpty}));
}

TEST(HardwareMonitor, PlayFifoEmptyStopsAFileListPlay) {
    MonitorRig rig;
    rig.host.fileListPlaying = true;
    rig.Fire("KivaEmptyFIFOEvent");
    rig.Fire("KivaEmptyFIFOEvent");  // each one, no minute's grace
    EXPECT_EQ(rig.host.Codes(), (std::vector<EngineEvent>{EngineEvent::PlayFifoEmpty, EngineEvent::PlayFifoEmpty}));
    EXPECT_EQ(rig.host.fileListStops.load(), 2);
}

TEST(HardwareMonitor, NoSignalOnlyWakesItAndStopIsPrompt) {
    MonitorRig rig;
    rig.Fire("KivaNoSignalEvent");
    EXPECT_TRUE(rig.host.Codes().empty());
    auto t0 = std::chrono::steady_clock::now();
    rig.monitor->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
}

TEST(HardwareMonitor, RefusesToStartWithoutAnOpenCard) {
    SimCard sim;
    FakeHost host;
    CHardwareMonitor monitor(*sim.card, host);
    EXPECT_EQ(monitor.Start(), -1);
}
