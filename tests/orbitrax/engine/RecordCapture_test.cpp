// Captures byte for byte against the stream fed in: straight, through the pre-trigger ring file (with and
// without a wrap, stopped before the trigger), through the RAM ring, and every failure by an injected fault.

#include "orbitrax/engine/RecordCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "RecordStreamFixture.h"
#include "platform/DriveMap.h"
#include "tests/support/TempFiles.h"

using namespace orbitrax;
using recordtest::MatchStream;
using recordtest::NextPacketStart;
using recordtest::ReadAll;
using recordtest::Recorded;
using recordtest::ScriptedSource;

namespace {

constexpr uint64_t MiB = 1u << 20;
constexpr uint64_t KiB = 1u << 10;

// What the test does at a block of the input: trigger (once the capture takes it) or stop.
struct Action {
    uint64_t triggerAtBlock = 0;  // 0: never
    uint64_t stopAtBlock = 0;
};

void Script(ScriptedSource& source, CaptureControl& control, Action a) {
    source.onBlock = [&control, a](uint64_t blocks) {
        if (a.triggerAtBlock && blocks >= a.triggerAtBlock && !control.trigger) control.Trigger();
        if (a.stopAtBlock && blocks == a.stopAtBlock) control.runState = 0;
    };
}

struct CaptureCase {
    const char* name;
    bool ram;
    uint64_t target;
    uint64_t preTrigger;
    Action action;
    // Expected: where the pre-trigger part ends in the stream (the trigger or the stop), and the stream
    // bytes the target must span before its cut to a packet.
    uint64_t triggerPosition;
    uint64_t span;
    std::vector<intptr_t> phases;
};

}  // namespace

TEST(RecordCapture, TargetIsTheContiguousStreamSliceEndingOrStartingAtTheTrigger) {
    const std::vector<CaptureCase> cases = {
        // Straight into the target the write position counts: T bytes after the cut of the first block
        // (88 bytes: the input starts 100 bytes into the stream).
        {.name = "trigger 0 %: T bytes straight, no ring file",
         .ram = false, .target = 1 * MiB, .preTrigger = 0, .action = {},
         .triggerPosition = 0, .span = 1 * MiB + 88, .phases = {5}},
        // Phase 9 comes with the half-write that ends P + 256 KiB in; a trigger at block 400 takes effect
        // with the write that ends at block 416 (13 halves).
        {.name = "trigger 100 %: the T bytes before the trigger",
         .ram = false, .target = 1 * MiB, .preTrigger = 1 * MiB, .action = {.triggerAtBlock = 400},
         .triggerPosition = 13 * 128 * KiB, .span = 1 * MiB, .phases = {5, 9, 10, 6}},
        {.name = "trigger 50 % after two wraps: the pre-trigger part crosses the end of the ring",
         .ram = false, .target = 1 * MiB, .preTrigger = 512 * KiB, .action = {.triggerAtBlock = 600},
         .triggerPosition = 19 * 128 * KiB, .span = 1 * MiB, .phases = {5, 9, 10, 6}},
        {.name = "trigger 25 % without a wrap before it",
         .ram = false, .target = 2 * MiB, .preTrigger = 512 * KiB, .action = {.triggerAtBlock = 200},
         .triggerPosition = 7 * 128 * KiB, .span = 2 * MiB, .phases = {5, 9, 10, 6}},
        {.name = "stop before the trigger after wraps: the last P bytes",
         .ram = false, .target = 1 * MiB, .preTrigger = 512 * KiB, .action = {.stopAtBlock = 600},
         .triggerPosition = 18 * 128 * KiB, .span = 512 * KiB, .phases = {5, 9, 6}},
        {.name = "stop before P bytes were written: all of them",
         .ram = false, .target = 1 * MiB, .preTrigger = 512 * KiB, .action = {.stopAtBlock = 80},
         .triggerPosition = 2 * 128 * KiB, .span = 2 * 128 * KiB, .phases = {5, 6}},
        {.name = "stop after the trigger: P before it and what came after",
         .ram = false, .target = 1 * MiB, .preTrigger = 512 * KiB, .action = {.triggerAtBlock = 200, .stopAtBlock = 300},
         .triggerPosition = 7 * 128 * KiB, .span = 512 * KiB + 2 * 128 * KiB, .phases = {5, 9, 10, 6}},
        {.name = "RAM without trigger",
         .ram = true, .target = 1 * MiB, .preTrigger = 0, .action = {},
         .triggerPosition = 0, .span = 1 * MiB, .phases = {7, 8}},
        // Phase 9 at P + 8 KiB; the block after the trigger ends the pre-trigger part.
        {.name = "RAM trigger 50 % after a wrap",
         .ram = true, .target = 1 * MiB, .preTrigger = 512 * KiB, .action = {.triggerAtBlock = 300},
         .triggerPosition = 301 * 4 * KiB, .span = 1 * MiB, .phases = {7, 9, 10, 8}},
        {.name = "RAM stop before the trigger",
         .ram = true, .target = 1 * MiB, .preTrigger = 512 * KiB, .action = {.stopAtBlock = 500},
         .triggerPosition = 500 * 4 * KiB, .span = 512 * KiB, .phases = {7, 9, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ScriptedSource source;
        CaptureControl control;
        control.runState = 1;
        Script(source, control, c.action);
        std::vector<uint8_t> ram(c.ram ? c.target : 0);
        CaptureSettings s;
        s.targetBytes = c.target;
        s.preTriggerBytes = c.preTrigger;
        s.ram = c.ram;
        s.ramBuffer = c.ram ? ram.data() : nullptr;
        s.ramSize = ram.size();
        s.path = dir.File("capture.trp");
        s.ringPath = RingFilePath(s.path);
        Recorded rec;
        const int rc = c.ram ? RunRamCapture(source, s, control, rec.Sinks()) : RunDiskCapture(source, s, control, rec.Sinks());
        ASSERT_EQ(rc, kCaptureOk);

        const auto file = ReadAll(s.path);
        const int64_t at = MatchStream(file);
        ASSERT_GE(at, 0) << "not a slice of the stream";
        if (c.preTrigger) {
            EXPECT_EQ(control.triggerPosition.load(), c.triggerPosition);
        }
        const uint64_t sliceStart = source.base + (c.preTrigger ? c.triggerPosition - std::min(c.span, c.preTrigger) : 0);
        EXPECT_EQ(static_cast<uint64_t>(at), NextPacketStart(sliceStart));
        EXPECT_EQ(file.size(), c.span - (static_cast<uint64_t>(at) - sliceStart));
        EXPECT_EQ(control.targetBytes.load(), file.size());
        EXPECT_EQ(rec.Phases(), c.phases);
        EXPECT_EQ(rec.Count(EngineEvent::CaptureWritten), c.preTrigger || c.ram ? 1 : 0);
        EXPECT_EQ(rec.Count(EngineEvent::CaptureEnded), 1);
        EXPECT_FALSE(std::filesystem::exists(s.ringPath)) << "the ring file stays behind";
        EXPECT_FALSE(source.Running());
    }
}

TEST(RecordCapture, EveryFailureHasItsCodeAndLeavesNoRingFile) {
    struct Fault {
        const char* name;
        bool ram;
        uint64_t preTrigger;
        std::function<void(CaptureSettings&, ScriptedSource&, const std::string& dir)> inject;
        int expect;
    };
    const std::vector<Fault> faults = {
        {"target cannot be created", false, 0,
         [](CaptureSettings& s, ScriptedSource&, const std::string& d) { s.path = d + "/no/such/folder/x.trp"; },
         kCaptureCannotOpen},
        {"ring file cannot be created", false, 512 * KiB,
         [](CaptureSettings& s, ScriptedSource&, const std::string& d) { s.ringPath = d + "/no/such/tmp.trp"; },
         kCaptureCannotOpen},
        {"write error straight into the target", false, 0,
         [](CaptureSettings& s, ScriptedSource&, const std::string&) { s.path = "/dev/full"; }, kCaptureWriteError},
        {"write error in the final copy", false, 512 * KiB,
         [](CaptureSettings& s, ScriptedSource& src, const std::string&) {
             s.path = "/dev/full";
             src.blocksBeforeEnd = -1;
         },
         kCaptureWriteError},
        {"the pump delivers nothing", false, 0,
         [](CaptureSettings&, ScriptedSource& src, const std::string&) { src.blocksBeforeEnd = 0; }, kCaptureNoData},
        {"the pump stops delivering in the ring", false, 512 * KiB,
         [](CaptureSettings&, ScriptedSource& src, const std::string&) { src.blocksBeforeEnd = 100; }, kCaptureNoData},
        {"the pump cannot be started", false, 0,
         [](CaptureSettings&, ScriptedSource& src, const std::string&) { src.failStart = true; }, kCaptureCannotStart},
        {"RAM mode without a buffer", true, 0,
         [](CaptureSettings& s, ScriptedSource&, const std::string&) { s.ramBuffer = nullptr; }, kCaptureNoRamBuffer},
        {"RAM target cannot be created", true, 0,
         [](CaptureSettings& s, ScriptedSource&, const std::string& d) { s.path = d + "/no/such/x.trp"; },
         kCaptureCannotOpen},
        {"RAM pump delivers nothing", true, 512 * KiB,
         [](CaptureSettings&, ScriptedSource& src, const std::string&) { src.blocksBeforeEnd = 10; }, kCaptureNoData},
        {"RAM target write error", true, 0,
         [](CaptureSettings& s, ScriptedSource&, const std::string&) { s.path = "/dev/full"; }, kCaptureWriteError},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        test::TempDir dir;
        ScriptedSource source;
        CaptureControl control;
        control.runState = 1;
        // Captures with a trigger that no one pulls end with a stop after a few wraps.
        Script(source, control, {.triggerAtBlock = 300});
        std::vector<uint8_t> ram(1 * MiB);
        CaptureSettings s;
        s.targetBytes = 1 * MiB;
        s.preTriggerBytes = f.preTrigger;
        s.ram = f.ram;
        s.ramBuffer = f.ram ? ram.data() : nullptr;
        s.ramSize = ram.size();
        s.path = dir.File("capture.trp");
        s.ringPath = dir.File("tmp$$$.trp");
        f.inject(s, source, dir.Path());
        Recorded rec;
        const int rc = f.ram ? RunRamCapture(source, s, control, rec.Sinks()) : RunDiskCapture(source, s, control, rec.Sinks());
        EXPECT_EQ(rc, f.expect);
        EXPECT_EQ(rec.Count(EngineEvent::CaptureEnded), 0) << "a failure is reported by the caller, as code 4";
        EXPECT_FALSE(std::filesystem::exists(s.ringPath));
        EXPECT_FALSE(source.Running());
    }
}

TEST(RecordCapture, RingFileLivesAtTheRootOfTheTargetsDriveOrBesideANativeTarget) {
    EXPECT_EQ(RingFilePath("/data/caps/a.trp"), "/data/caps/tmp$$$.trp");
    const std::string d = platform::Drives().DriveFolder('D');
    EXPECT_EQ(RingFilePath("D:\\caps\\a.trp"), d + "/tmp$$$.trp");
}

TEST(RecordCapture, PacketStartNeedsSixSyncBytesInARow) {
    std::vector<uint8_t> b = recordtest::StreamBytes(100, 4096);
    EXPECT_EQ(FindPacketStart(b.data(), b.size(), 188), NextPacketStart(100) - 100);
    EXPECT_EQ(FindPacketStart(b.data(), b.size(), 204), 0u) << "no run at the wrong size: written whole";
    EXPECT_EQ(FindPacketStart(b.data(), b.size(), 0), 0u);
}
