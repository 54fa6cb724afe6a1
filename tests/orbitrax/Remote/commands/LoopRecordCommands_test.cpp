// The :LOOPrecord commands: the mode, the log file, the list with its limits and texts, the starts and
// positions, and loop recording and loop play run through the commands on the simulated board, with
// their failures going to the remote side.
#include <gtest/gtest.h>

#include <filesystem>

#include "RemoteRig.h"
#include "orbitrax/engine/WindowMessages.h"

using remotetest::InputFeeder;
using remotetest::Rig;
using remotetest::RunCases;
using remotetest::WithPorts;

namespace {

using remotetest::Err;
using remotetest::kNone;

constexpr uint64_t MiB = 1 << 20;

// Where in the fed stream `bytes` begins (it may begin inside a packet), or -1 when it is no slice of it.
int64_t SliceStart(const std::vector<uint8_t>& bytes) {
    for (size_t k = 0; k < 188 && k + 6 * 188 < bytes.size(); ++k) {
        const int64_t at = recordtest::MatchStream(std::vector<uint8_t>(bytes.begin() + k, bytes.end()));
        if (at < 0 || at < static_cast<int64_t>(k)) continue;
        const auto head = recordtest::StreamBytes(at - k, k);
        if (std::equal(head.begin(), head.end(), bytes.begin())) return at - static_cast<int64_t>(k);
    }
    return -1;
}

std::string SeventeenEntries() {
    std::string m = ":LOOP:REC:FILE:LIST ";
    for (int i = 0; i < 17; ++i) m += std::string(i ? "," : "") + "'E:\\f" + std::to_string(i) + ".trp',1";
    return m;
}

TEST(LoopRecordCommands, ModeLogListStartsAndTheirTexts) {
    Rig rig;
    auto s = rig.NewSession();
    rig.WriteClip();
    std::filesystem::create_directories(rig.drive + "/logs");
    const std::string seventeen = SeventeenEntries();
    RunCases(s, {
                    {.message = ":LOOP:MODE?", .replies = {"0"}},
                    {.message = ":LOOP:MODE ON;MODE?", .replies = {"1"}},
                    {.message = ":SYST:MODE?", .errors = {"-120,\"Numeric data error,Invalid Token Value\""}},
                    {.message = ":SYST:STAT?", .replies = {"0"}},
                    {.message = ":LOOP:LOG:MODE OFF"},
                    // A query that has nothing to say is an empty response element.
                    {.message = ":LOOP:LOG:MODE?;:LOOP:MODE?", .replies = {";1"}},
                    {.message = ":LOOP:LOG:FILE?", .replies = {"\"e:\\Orbitrax.log\""}},
                    {.message = ":LOOP:LOG:FILE 'E:\\logs\\loop.log','ignored';FILE?",
                     .replies = {"\"E:\\logs\\loop.log\""}},
                    {.message = ":LOOP:LOG:FILE 'x:\\nowhere\\a.log'", .errors = Err("File not open")},
                    {.message = ":LOOP:LOG:FILE '/etc/loop.log'", .errors = Err("File not open")},
                    {.message = ":LOOP:LOG:FILE 'a.log',",
                     .errors = {"-103,\"Invalid separator,Unexpected comma found\""}},
                    {.message = ":LOOP:LOG:FILE?", .replies = {"\"E:\\logs\\loop.log\""}},
                    {.message = ":LOOP:REC:FILE:LIST?", .replies = {"\"\",0"}},
                    {.message = ":LOOP:REC:FILE:LIST 'E:\\a.trp',2,'b.trp',3;LIST?",
                     .replies = {"\"E:\\a.trp\",2,\"E:\\b.trp\",3"}},
                    {.message = seventeen.c_str(), .errors = Err("Out of range")},
                    {.message = ":LOOP:REC:FILE:LIST 'E:\\..\\a.trp',2", .errors = Err("Can not set")},
                    {.message = ":LOOP:REC:FILE:LIST 'E:\\a.trp',0", .errors = Err("Can not set")},
                    {.message = ":LOOP:REC:FILE:LIST 'E:\\a.trp',2,'E:\\c.trp'",
                     .errors = Err("Missing parameter")},
                    {.message = ":LOOP:PLAY:FILE:LIST?", .replies = {"\"E:\\a.trp\",2,\"E:\\b.trp\",3"}},
                    {.message = ":LOOP:REC:FILE:SEEK 1,3;SEEK?", .replies = {"1,3"}},
                    {.message = ":LOOP:REC:FILE:SEEK 1,4", .errors = Err("out of range")},
                    {.message = ":LOOP:REC:FILE:SEEK 2,0", .errors = Err("out of range")},
                    {.message = ":LOOP:REC:FILE:SEEK -1,0", .errors = Err("out of range")},
                    {.message = ":LOOP:PLAY:FILE:SEEK 0,2;SEEK?", .replies = {"0,2"}},
                    // Not running: a run's position is where it starts.
                    {.message = ":LOOP:REC:FILE:POS?;:LOOP:PLAY:FILE:POS?", .replies = {"1,3;0,2"}},
                    // The play list opens its first file as the data file.
                    {.message = ":LOOP:PLAY:FILE:LIST 'E:\\missing.ts',1", .errors = Err("File not open")},
                    {.message = ":LOOP:REC:FILE:LIST?", .replies = {"\"E:\\a.trp\",2,\"E:\\b.trp\",3"}},
                    {.message = ":LOOP:PLAY:FILE:LIST 'E:\\clip.ts',1;:PLAY:LOAD:FILE?",
                     .replies = {"\"E:\\clip.ts\""}},
                    {.message = ":LOOP:PLAY:FILE:SEEK?", .replies = {"0,0"}},
                    {.message = ":LOOP:MODE OFF;MODE?;:SYST:MODE?", .replies = {"0;PLAY"}},
                });
}

TEST(LoopRecordCommands, StartsNeedAReadyListAndTheirMode) {
    Rig rig;
    auto s = rig.NewSession();
    RunCases(s, {
                    {.message = ":LOOP:MODE ON"},
                    {.message = ":PLAY:STAR", .errors = Err("File not selected")},
                    {.message = ":REC:STAR", .errors = Err("Invalid command")},
                    {.message = ":REC:STOP"},
                    {.message = ":REC:ACQ:STAR", .errors = Err("Invalid command")},
                    {.message = ":LOOP:MODE OFF;:REC:STAR", .errors = Err("Mode unmatch")},
                });
}

// Loop recording into two files of 1 MiB: the first is filled, the second is being written; a file that
// cannot be opened ends the run with its text on the remote side.
TEST(LoopRecordCommands, ALoopRecordingWritesTheListAndReportsItsFailureRemotely) {
    Rig rig(WithPorts("loop-record"));
    auto s = rig.NewSession();
    InputFeeder feeder("loop-record", 5'000'000);
    s.Send({":SYST:MODE REC"});
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Inst().Engine().InputFacts().synced; }));
    s.Send({":LOOP:MODE ON", ":LOOP:REC:FILE:LIST 'E:\\a.trp',1,'E:\\b.trp',1", ":REC:STAR"});
    ASSERT_EQ(s.Errors(), kNone);
    EXPECT_FALSE(rig.Inst().IsRunThreadRunning()) << "the monitor gave the record pump to the loop recording";
    EXPECT_EQ(s.Query(":SYST:STAT?"), "3");
    RunCases(
        s, {
               {.message = ":REC:STAR"},
               {.message = ":LOOP:REC:FILE:LIST 'E:\\c.trp',1", .errors = Err("play or record in progress")},
               {.message = ":LOOP:MODE ON"},
               {.message = ":REC:TARG:SIZE 5", .errors = Err("Recording in progress")},
               {.message = ":SYST:MODE PLAY", .errors = Err("Invalid argument")},
               {.message = ":PLAY:STAR", .errors = Err("Invalid command")},
           });
    ASSERT_TRUE(rig.PumpUntil([&] { return s.Query(":LOOP:REC:FILE:POS?").front() == '1'; }));
    s.Send({"*OPC?"});  // a loop recording goes on until it is stopped: no wait
    s.Send({":REC:STOP"});
    EXPECT_EQ(s.Query(":SYST:STAT?"), "0");
    EXPECT_EQ(s.Errors(), kNone);
    const auto a = recordtest::ReadAll(rig.drive + "/a.trp");
    const auto b = recordtest::ReadAll(rig.drive + "/b.trp");
    ASSERT_EQ(a.size(), MiB);
    ASSERT_GT(b.size(), 0u);
    ASSERT_LT(b.size(), MiB);
    // b.trp goes on where a.trp ends: together they are one slice of the stream.
    std::vector<uint8_t> both(a);
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_GE(SliceStart(both), 0) << "the two files are not one contiguous slice of the stream";

    // A folder where a file should be: the run ends with "File not Open." in the error queue's place.
    std::filesystem::create_directories(rig.drive + "/folder");
    s.Send({":LOOP:REC:FILE:LIST 'E:\\folder',1", ":REC:STAR"});
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Inst().FileListRecordStarted(); }));
    EXPECT_EQ(rig.remoteErrors, std::vector<std::string>{"File not Open."});
    EXPECT_EQ(rig.ui.Messages().size(), 0u);

    // Out of loop-record mode the monitor comes back.
    s.Send({":LOOP:MODE OFF"});
    EXPECT_EQ(s.Query(":SYST:MODE?;:SYST:STAT?"), "REC;2");
}

TEST(LoopRecordCommands, ARecordFifoOverflowEndsTheLoopRecordingAndGoesToTheRemoteSide) {
    Rig rig(WithPorts("loop-overflow"));
    auto s = rig.NewSession();
    s.Send({":LOOP:MODE ON", ":LOOP:REC:FILE:LIST 'E:\\a.trp',64", ":REC:STAR"});
    ASSERT_EQ(s.Errors(), kNone);
    // More than the record FIFO holds, at once: the board reports the overflow.
    const auto flood = recordtest::StreamBytes(0, 24 * MiB);
    hwsim::Pipe::Get("loop-overflow")->Push(flood.data(), flood.size());
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Inst().FileListRecordStarted(); }));
    EXPECT_EQ(rig.remoteErrors, std::vector<std::string>{"Error: Input Buffer Full."});
    EXPECT_FALSE(rig.Inst().Engine().FileListRecordRunning());
    EXPECT_EQ(s.Query(":SYST:STAT?"), "0");
}

TEST(LoopRecordCommands, ALoopPlayRunsTheListAndStopsWhenItsOutputRunsEmpty) {
    Rig rig;
    auto s = rig.NewSession();
    rig.WriteClip("a.ts");
    rig.WriteClip("b.ts");
    s.Send({":LOOP:MODE ON", ":LOOP:PLAY:FILE:LIST 'E:\\a.ts',1,'E:\\b.ts',1", ":PLAY:STAR"});
    ASSERT_EQ(s.Errors(), kNone);
    EXPECT_EQ(s.Query(":SYST:STAT?"), "1");
    RunCases(
        s, {
               {.message = ":PLAY:STAR"},
               {.message = ":REC:STAR", .errors = Err("Invalid command")},
               {.message = ":LOOP:PLAY:FILE:LIST 'E:\\a.ts',1", .errors = Err("play or record in progress")},
               {.message = ":LOOP:MODE OFF", .errors = {}},
               {.message = ":SYST:STAT?;:LOOP:MODE?", .replies = {"0;0"}},
               {.message = ":LOOP:MODE ON;:PLAY:STAR;:SYST:STAT?", .replies = {"1"}},
           });
    ASSERT_TRUE(rig.Inst().Engine().FileListPlayRunning());
    // The output runs empty: the monitor stops a loop play and the frame reports it remotely.
    const size_t boxes = rig.ui.Messages().size();
    rig.Inst().Engine().StopPlayback();
    rig.app->MainWindow().Post(
        orbitrax::EngineEventMessage{orbitrax::EngineEvent::PlayFifoEmpty, 0}.ToMessage());
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Inst().IsRunThreadRunning(); }));
    EXPECT_EQ(rig.remoteErrors, std::vector<std::string>{"Error: Output Buffer Empty."});
    EXPECT_EQ(rig.ui.Messages().size(), boxes);
    EXPECT_EQ(s.Query(":SYST:STAT?"), "0");
}

}  // namespace
