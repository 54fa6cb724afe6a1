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

// A capture of `target` bytes into "capture.trp" in `dir` (the ring file beside it), through `ram` when
// one is given.
CaptureSettings Settings(const test::TempDir& dir, uint64_t target, uint64_t preTrigger,
                         std::vector<uint8_t>* ram) {
    CaptureSettings s;
    s.targetBytes = target;
    s.preTriggerBytes = preTrigger;
    s.ram = ram != nullptr;
    s.ramBuffer = ram ? ram->data() : nullptr;
    s.ramSize = ram ? ram->size() : 0;
    s.path = dir.File("capture.trp");
    s.ringPath = RingFilePath(s.path);
    return s;
}

int RunCapture(ScriptedSource& source, const CaptureSettings& s, CaptureControl& control, Recorded& rec) {
    return s.ram ? RunRamCapture(source, s, control, rec.Sinks())
                 : RunDiskCapture(source, s, control, rec.Sinks());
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
        const CaptureSettings s = Settings(dir, c.target, c.preTrigger, c.ram ? &ram : nullptr);
        Recorded rec;
        ASSERT_EQ(RunCapture(source, s, control, rec), kCaptureOk);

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

TEST(RecordCapture, AnSTmccCaptureBeginsOnASuperFrameBoundary) {
    // 12 units a frame: a super-frame is 96 units, 19,584 bytes, so finding its start takes several
    // blocks. The input starts 100 bytes into the stream: its first whole unit is unit 1, the first
    // super-frame start after it is unit 96, and the monitor's rule reads on one period to unit 192.
    const recordtest::StreamForm form = recordtest::Stmcc(12);
    const uint64_t superFrame = form.SuperFrameUnits() * form.unit;
    struct Case {
        const char* name;
        bool ram;
        uint64_t preTrigger;
        Action action;
    };
    const std::vector<Case> cases = {
        {.name = "disk, no trigger", .ram = false, .preTrigger = 0, .action = {}},
        {.name = "disk, trigger 50 % after two wraps",
         .ram = false,
         .preTrigger = 512 * KiB,
         .action = {.triggerAtBlock = 600}},
        {.name = "disk, trigger 25 % without a wrap",
         .ram = false,
         .preTrigger = 256 * KiB,
         .action = {.triggerAtBlock = 100}},
        {.name = "disk, stop before the trigger",
         .ram = false,
         .preTrigger = 512 * KiB,
         .action = {.stopAtBlock = 600}},
        {.name = "RAM, no trigger", .ram = true, .preTrigger = 0, .action = {}},
        {.name = "RAM, trigger 50 % after a wrap",
         .ram = true,
         .preTrigger = 512 * KiB,
         .action = {.triggerAtBlock = 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ScriptedSource source;
        source.form = form;
        CaptureControl control;
        control.runState = 1;
        Script(source, control, c.action);
        std::vector<uint8_t> ram(c.ram ? 1 * MiB : 0);
        CaptureSettings s = Settings(dir, 1 * MiB, c.preTrigger, c.ram ? &ram : nullptr);
        s.packetSize = 204;
        s.superFrameUnits = static_cast<uint32_t>(form.SuperFrameUnits());
        Recorded rec;
        ASSERT_EQ(RunCapture(source, s, control, rec), kCaptureOk);

        const auto file = ReadAll(s.path);
        const int64_t at = MatchStream(file, form);
        ASSERT_GE(at, 0) << "not a slice of the stream";
        const uint64_t start = static_cast<uint64_t>(at);
        EXPECT_EQ(start % superFrame, 0u) << "not a super-frame start";
        uint64_t expectStart = 0, expectSize = 0;
        if (c.preTrigger == 0) {
            expectStart = recordtest::NextSuperFrameStart(source.base, form) + superFrame;
            // Straight to disk the target is T bytes from there; the RAM ring keeps T bytes of whole
            // blocks from the block that holds it.
            expectSize = c.ram ? 1 * MiB - (expectStart - source.base) % kCaptureBlock : 1 * MiB;
        } else {
            // The pre-trigger part begins P bytes before the trigger (or the stop); the target at the
            // first super-frame start in it.
            const uint64_t sliceStart = source.base + control.triggerPosition.load() - c.preTrigger;
            const uint64_t span = c.action.stopAtBlock ? c.preTrigger : 1 * MiB;
            expectStart = recordtest::NextSuperFrameStart(sliceStart, form);
            expectSize = span - (expectStart - sliceStart);
        }
        EXPECT_EQ(start, expectStart);
        EXPECT_EQ(file.size(), expectSize);
        EXPECT_EQ(control.targetBytes.load(), file.size());
        EXPECT_FALSE(std::filesystem::exists(s.ringPath));
    }
}

TEST(RecordCapture, StartCutFollowsTheSuperFrameMarksAcrossPiecesAndGivesUpOnAStreamWithout) {
    const recordtest::StreamForm form = recordtest::Stmcc(2);  // 16 units, 3,264 bytes a super-frame
    const uint64_t superFrame = form.SuperFrameUnits() * form.unit;
    struct Case {
        const char* name;
        uint64_t from;  // stream offset of the first piece
        std::size_t piece;
        CCaptureStart::SuperFrame rule;
        uint64_t expect;  // stream offset of the capture's first byte
    };
    // A unit that starts at the end of a piece has its mark in the next one: the first-mark rule cannot
    // take it any more and takes the super-frame after it.
    const uint64_t straddling = 3 * superFrame;
    const std::vector<Case> cases = {
        {.name = "first mark, 4 KiB pieces",
         .from = 100,
         .piece = 4096,
         .rule = CCaptureStart::SuperFrame::FirstMark,
         .expect = superFrame},
        {.name = "one period after the first mark, 300-byte pieces",
         .from = 100,
         .piece = 300,
         .rule = CCaptureStart::SuperFrame::AfterTheFirstMark,
         .expect = 2 * superFrame},
        {.name = "a start on a piece's first byte",
         .from = superFrame,
         .piece = 4096,
         .rule = CCaptureStart::SuperFrame::FirstMark,
         .expect = superFrame},
        {.name = "first mark straddling two pieces",
         .from = straddling - 2048 + 100,
         .piece = 2048,
         .rule = CCaptureStart::SuperFrame::FirstMark,
         .expect = straddling + superFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCaptureStart start(204, static_cast<uint32_t>(form.SuperFrameUnits()), c.rule);
        uint64_t at = c.from;
        for (int i = 0; i < 100 && !start.Found(); ++i, at += c.piece) {
            const auto piece = recordtest::StreamBytes(at, c.piece, form);
            const std::size_t cut = start.Cut(piece.data(), piece.size());
            if (start.Found()) {
                EXPECT_EQ(at + cut, c.expect);
            } else {
                EXPECT_EQ(cut, c.piece);
            }
        }
        EXPECT_TRUE(start.Found());
        const auto after = recordtest::StreamBytes(at, 64, form);
        EXPECT_EQ(start.Cut(after.data(), after.size()), 0u) << "only the first byte is cut";
    }

    // A stream that no longer marks super-frames is taken up at a packet start after three periods.
    CCaptureStart start(204, 16, CCaptureStart::SuperFrame::AfterTheFirstMark);
    const auto plain = recordtest::StreamBytes(100, 4096, {204, 0});
    std::size_t cut = 0;
    int pieces = 0;
    while (!start.Found() && pieces < 10) {
        cut = start.Cut(plain.data(), plain.size());
        ++pieces;
    }
    EXPECT_TRUE(start.Found());
    EXPECT_EQ(pieces, 4);  // 3 x 3,264 bytes dropped, then the next piece
    EXPECT_EQ(cut, 104u);
    // Without super-frames the first piece is cut to its packet start, or written whole.
    CCaptureStart packets(204, 0, CCaptureStart::SuperFrame::AfterTheFirstMark);
    EXPECT_EQ(packets.Cut(plain.data(), plain.size()), 104u);
    CCaptureStart junk(204, 16, CCaptureStart::SuperFrame::FirstMark);
    const std::vector<uint8_t> zeros(4096, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(junk.Cut(zeros.data(), zeros.size()), zeros.size());
    EXPECT_EQ(junk.Cut(zeros.data(), zeros.size()), 0u) << "nothing to find: written whole";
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
        CaptureSettings s = Settings(dir, 1 * MiB, f.preTrigger, f.ram ? &ram : nullptr);
        f.inject(s, source, dir.Path());
        Recorded rec;
        EXPECT_EQ(RunCapture(source, s, control, rec), f.expect);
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
