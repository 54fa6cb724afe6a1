// File-list record byte for byte against the stream fed in: file after file, wrapping to the first,
// the start held to what a file holds, the thread that runs it, and every failure by an injected fault.

#include "orbitrax/engine/FileListRecord.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "RecordStreamFixture.h"
#include "orbitrax/engine/CFileListRecordEngine.h"
#include "tests/support/TempFiles.h"

using namespace orbitrax;
using recordtest::ReadAll;
using recordtest::Recorded;
using recordtest::ScriptedSource;
using recordtest::StreamBytes;

namespace {

constexpr uint64_t KiB = 1u << 10;

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Three files of 256 KiB each in a folder of the test.
FileListRecordSettings ThreeFiles(const test::TempDir& dir) {
    FileListRecordSettings s;
    for (const char* name : {"a.trp", "b.trp", "c.trp"}) s.files.push_back({dir.File(name), 256 * KiB});
    return s;
}

}  // namespace

TEST(FileListRecord, WritesTheFilesInTurnAndWrapsToTheFirstWithoutLosingAByte) {
    test::TempDir dir;
    ScriptedSource source;
    FileListControl control;
    control.runState = 1;
    // 250 blocks: b, c and a whole (768 KiB), then b again from its start with the last 256,000 bytes.
    source.onBlock = [&](uint64_t blocks) {
        if (blocks == 250) control.runState = 0;
    };
    FileListRecordSettings s = ThreeFiles(dir);
    s.start = {1, 0};
    Recorded rec;
    ASSERT_EQ(RunFileListRecord(source, s, control, rec.Sinks()), kCaptureOk);

    const uint64_t b = source.base;  // the stream as the source hands it out
    const uint64_t file = 256 * KiB, taken = 250 * 4 * KiB;
    EXPECT_EQ(ReadAll(s.files[2].path), StreamBytes(b + file, file));
    EXPECT_EQ(ReadAll(s.files[0].path), StreamBytes(b + 2 * file, file));
    // b.trp is written over from its start and not emptied: its tail is what the first turn left there.
    const uint64_t again = taken - 3 * file;
    EXPECT_EQ(ReadAll(s.files[1].path),
              Concat(StreamBytes(b + 3 * file, again), StreamBytes(b + again, file - again)));
    EXPECT_EQ(rec.All(EngineEvent::NewPass), std::vector<intptr_t>{1}) << "one wrap to the first file";
    EXPECT_EQ(control.written.load(), taken);
    EXPECT_EQ(control.entry.load(), 1u);
    EXPECT_EQ(control.offset.load(), again);
    EXPECT_FALSE(source.Running());
}

TEST(FileListRecord, TheStartIsHeldToWhatTheFileAlreadyHolds) {
    test::TempDir dir;
    FileListRecordSettings s = ThreeFiles(dir);
    const std::vector<uint8_t> before(10000, 0xAA);
    test::WriteFile(s.files[0].path, before);
    s.start = {0, 200 * KiB};  // beyond the 10,000 bytes there: no hole, the recording goes on from them
    ScriptedSource source;
    FileListControl control;
    control.runState = 1;
    source.onBlock = [&](uint64_t blocks) {
        if (blocks == 100) control.runState = 0;
    };
    Recorded rec;
    ASSERT_EQ(RunFileListRecord(source, s, control, rec.Sinks()), kCaptureOk);
    const uint64_t first = 256 * KiB - before.size();
    EXPECT_EQ(ReadAll(s.files[0].path), Concat(before, StreamBytes(source.base, first)));
    EXPECT_EQ(ReadAll(s.files[1].path), StreamBytes(source.base + first, 100 * 4 * KiB - first));
    EXPECT_TRUE(rec.All(EngineEvent::NewPass).empty());
}

TEST(FileListRecord, EveryFailureHasItsCode) {
    struct Fault {
        const char* name;
        std::function<void(FileListRecordSettings&, ScriptedSource&, const test::TempDir&)> inject;
        int expect;
    };
    // Holds the read end of a FIFO open, so that its write end opens and the size query fails on it.
    struct FifoReader {
        int fd = -1;
        ~FifoReader() {
            if (fd >= 0) ::close(fd);
        }
    } fifo;
    const std::vector<Fault> faults = {
        {"a file cannot be opened",
         [](FileListRecordSettings& s, ScriptedSource&, const test::TempDir& d) {
             s.files[0].path = d.File("no/a.trp");
         },
         kCaptureCannotOpen},
        {"a later file cannot be opened",
         [](FileListRecordSettings& s, ScriptedSource&, const test::TempDir& d) {
             s.files[1].path = d.File("no/b.trp");
         },
         kCaptureCannotOpen},
        {"a write error",
         [](FileListRecordSettings& s, ScriptedSource&, const test::TempDir&) {
             s.files[0].path = "/dev/full";
         },
         kCaptureWriteError},
        {"a file's size cannot be had",
         [&fifo](FileListRecordSettings& s, ScriptedSource&, const test::TempDir& d) {
             const std::string path = d.File("fifo");
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
             fifo.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
             s.files[0].path = path;
         },
         kCaptureSeekError},
        {"the pump delivers nothing",
         [](FileListRecordSettings&, ScriptedSource& src, const test::TempDir&) { src.blocksBeforeEnd = 70; },
         kCaptureNoData},
        {"no memory for the halves",
         [](FileListRecordSettings& s, ScriptedSource&, const test::TempDir&) {
             s.allocate = [](std::size_t) { return std::unique_ptr<uint8_t[]>(); };
         },
         kCaptureNoMemory},
        {"the pump cannot be started",
         [](FileListRecordSettings&, ScriptedSource& src, const test::TempDir&) { src.failStart = true; },
         kCaptureCannotStart},
        {"a list without room",
         [](FileListRecordSettings& s, ScriptedSource&, const test::TempDir&) { s.files[2].bytes = 0; },
         kCaptureCannotOpen},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        test::TempDir dir;
        FileListRecordSettings s = ThreeFiles(dir);
        ScriptedSource source;
        FileListControl control;
        control.runState = 1;
        source.onBlock = [&](uint64_t blocks) {
            if (blocks == 400) control.runState = 0;  // a run nothing ends otherwise
        };
        f.inject(s, source, dir);
        Recorded rec;
        EXPECT_EQ(RunFileListRecord(source, s, control, rec.Sinks()), f.expect);
        EXPECT_FALSE(source.Running());
    }
}

TEST(FileListRecord, TheThreadSendsAFailureAsCode4AndAStopSendsNothing) {
    test::TempDir dir;
    ScriptedSource source;
    Recorded rec;
    CFileListRecordEngine engine(source, rec.Sinks());
    FileListRecordSettings s = ThreeFiles(dir);
    s.files[1].path = "/dev/full";
    ASSERT_EQ(engine.Start(s), 0);
    for (int i = 0; i < 2000 && engine.Running(); ++i) usleep(1000);
    ASSERT_FALSE(engine.Running());
    EXPECT_EQ(rec.All(EngineEvent::RunEnded), std::vector<intptr_t>{kCaptureWriteError});
    EXPECT_EQ(engine.LastResult(), kCaptureWriteError);

    // A run that goes on is stopped; what it took is on the disk, and no code 4 follows.
    rec.events.clear();
    ScriptedSource slow;
    slow.onBlock = [](uint64_t) { usleep(100); };  // about 40 MB/s: the stop comes within the second file
    CFileListRecordEngine second(slow, rec.Sinks());
    ASSERT_EQ(second.Start(ThreeFiles(dir)), 0);
    EXPECT_EQ(second.Start(ThreeFiles(dir)), -1) << "one run at a time";
    while (second.Control().written.load() < 300 * KiB) usleep(100);
    second.Stop();
    EXPECT_FALSE(second.Running());
    EXPECT_TRUE(rec.All(EngineEvent::RunEnded).empty());
    const uint64_t written = second.Control().written.load();
    ASSERT_LT(written, 512 * KiB);
    EXPECT_EQ(ReadAll(dir.File("a.trp")), StreamBytes(slow.base, 256 * KiB));
    EXPECT_EQ(ReadAll(dir.File("b.trp")).size(), written - 256 * KiB);
}
