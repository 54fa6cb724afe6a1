// The :RECord commands: settings with their query forms and texts, the source by the fitted option
// board, the target kept in step ("without limit" included), and a capture started, triggered and
// refused-to-change through the commands on the simulated board.
#include <gtest/gtest.h>

#include <filesystem>

#include "RemoteRig.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/DiskSpace.h"

using remotetest::Case;
using remotetest::InputFeeder;
using remotetest::Rig;
using remotetest::RunCases;
using remotetest::WithPorts;

namespace {

using remotetest::Err;
using remotetest::kNone;

TEST(RecordCommands, SettingsWithTheirQueryFormsAndTexts) {
    Rig rig;
    auto s = rig.NewSession();
    RunCases(s, {
                    {.message = ":REC:STOR:FILE?", .replies = {"\"\""}},
                    {.message = ":REC:STOR:FILE 'E:\\caps\\a.trp';FILE?", .replies = {"\"E:\\caps\\a.trp\""}},
                    {.message = ":REC:STOR:FILE 'b.trp';FILE?", .replies = {"\"E:\\b.trp\""}},
                    {.message = ":REC:STOR:FILE 'E:\\..\\x.trp'", .errors = Err("Invalid argument")},
                    {.message = ":REC:STOR:FILE '/tmp/x.trp'", .errors = Err("Invalid argument")},
                    {.message = ":REC:STOR:FILE?", .replies = {"\"E:\\b.trp\""}},
                    {.message = ":REC:STOR:MODE?", .replies = {"OVER"}},
                    {.message = ":REC:STOR:MODE NEW;MODE?", .replies = {"NEW"}},
                    {.message = ":REC:SOUR?", .replies = {"SPI"}},
                    {.message = ":REC:SOUR STAN;SOUR?", .replies = {"SPI"}},
                    {.message = ":REC:SOUR OPT", .errors = Err("Invalid argument")},
                    {.message = ":REC:SOUR ASI", .errors = Err("Invalid argument")},
                    {.message = ":REC:TARG:TYPE?", .replies = {"DISK"}},
                    {.message = ":REC:TARG:SIZE?", .replies = {"50"}},
                    {.message = ":REC:TARG:SIZE 20;SIZE?", .replies = {"20"}},
                    {.message = ":REC:TARG:SIZE 0", .errors = Err("Out of range")},
                    {.message = ":REC:TARG:SIZE 2000000000", .errors = Err("Out of range")},
                    // Without an input there is no rate: the time is kept, the size stays as it was.
                    {.message = ":REC:TARG:TIME '1:2:3';TIME?;SIZE?", .replies = {"\"01:02:03\";20"}},
                    {.message = ":REC:TARG:TIME '1:2'", .errors = Err("Invalid format")},
                    {.message = ":REC:TARG:TIME '-1:0:0'", .errors = Err("Out of range")},
                    {.message = ":REC:TARG:TRIG:POS 101", .errors = Err("Invalid argument")},
                    {.message = ":REC:TARG:TRIG:POS -1", .errors = Err("Invalid argument")},
                    {.message = ":REC:TARG:TRIG:POS 50;POS?", .replies = {"50"}},
                    {.message = ":REC:TARG:UNLI?", .replies = {"0"}},
                    {.message = ":REC:TARG:IGNO ON;IGNO?", .replies = {"1"}},
                    {.message = ":REC:EXT?", .replies = {"OFF"}},
                    {.message = ":REC:EXT FALL;EXT?", .replies = {"FALL"}},
                    {.message = ":REC:CLOC:RATE?", .replies = {"0.00000000E+00"}},
                    {.message = ":REC:PACK?", .replies = {"NONT"}},
                    // Play mode: the input's standard and the run control have nothing to act on.
                    {.message = ":REC:STAN?", .errors = Err("Invalid command")},
                    {.message = ":REC:ACQ:STAR", .errors = Err("Invalid command")},
                    {.message = ":REC:ACQ:STOP", .errors = Err("Invalid command")},
                    {.message = ":REC:STAR", .errors = Err("Mode unmatch")},
                    {.message = ":REC:STOP", .errors = Err("Invalid command")},
                    {.message = ":REC:STAR?", .errors = {"-100,\"Command error,Query not allowed\""}},
                    {.message = ":REC:STAN ARIB", .errors = {"-100,\"Command error,Command not allowed\""}},
                });
    // In Play mode the record file waits for Record mode: the data file in use stays as it was.
    EXPECT_EQ(rig.Inst().CurrentFile(), "");
}

TEST(RecordCommands, TheSourceAndIgnoreDvalidFollowTheFittedOptionBoard) {
    struct BoardCase {
        orbitrax::OptionBoard board;
        std::vector<Case> cases;
    };
    using orbitrax::OptionBoard;
    const std::vector<BoardCase> boards = {
        {OptionBoard::UnivIf,
         {{.message = ":REC:SOUR OPT;SOUR?", .replies = {"UNIV"}},
          {.message = ":REC:TARG:IGNO ON;IGNO?", .replies = {"1"}},
          {.message = ":REC:SOUR DHEI", .errors = Err("Invalid argument")},
          {.message = ":REC:SOUR UNIV;SOUR?", .replies = {"UNIV"}},
          {.message = ":REC:SOUR SPI;SOUR?", .replies = {"SPI"}}}},
        {OptionBoard::Asi,
         {{.message = ":REC:SOUR ASI;SOUR?", .replies = {"ASI"}},
          {.message = ":REC:TARG:IGNO ON", .errors = Err("Invalid argument for the Record Source")},
          {.message = ":REC:TARG:IGNO OFF;IGNO?", .replies = {"0"}},
          {.message = ":REC:SOUR SPI;:REC:TARG:IGNO ON;IGNO?", .replies = {"1"}},
          // The option input cannot ignore D-valid: the flag reads OFF there.
          {.message = ":REC:SOUR ASI;:REC:TARG:IGNO?", .replies = {"0"}}}},
        // The ISDB-T modulator's input is named ASI.
        {OptionBoard::IsdbtModulator,
         {{.message = ":REC:SOUR ASI;SOUR?", .replies = {"ASI"}},
          {.message = ":REC:SOUR S310M", .errors = Err("Invalid argument")}}},
    };
    for (const auto& b : boards) {
        SCOPED_TRACE(static_cast<int>(b.board));
        Rig rig;
        rig.Inst().SetOptionBoard(b.board);  // the handlers go by the board the instrument found
        auto s = rig.NewSession();
        RunCases(s, b.cases);
    }
}

TEST(RecordCommands, WithoutLimitTheSizeIsTheLargestCaptureTheDriveTakes) {
    Rig rig;
    auto s = rig.NewSession();
    // Free space moves while the test runs (other programs write): the size, taken when the command
    // changes the target, must lie between what the drive could take just before it and after the query.
    auto largestMB = [&](double factor) {
        uint64_t freeBytes = 0, total = 0;
        EXPECT_EQ(platform::GetDiskSpace(rig.drive, freeBytes, total), 0);
        return static_cast<int64_t>(static_cast<double>(freeBytes) / factor) / (1 << 20);
    };
    auto expectBetween = [&](const std::string& command, double factor) {
        const int64_t before = largestMB(factor);
        s.Send({command});
        EXPECT_EQ(s.Errors(), kNone);
        const int64_t size = std::stoll(s.Query(":REC:TARG:SIZE?"));
        const int64_t after = largestMB(factor);
        EXPECT_LE(size, std::max(before, after));
        EXPECT_GE(size, std::min(before, after));
    };
    expectBetween(":REC:TARG:UNLI ON", 1.0);
    EXPECT_EQ(s.Query(":REC:TARG:UNLI?"), "1");
    // A pre-trigger part needs its ring file beside the target: free / (3 - p / 100).
    expectBetween(":REC:TARG:TRIG:POS 50", 2.5);
    s.Send({":REC:TARG:UNLI OFF;:REC:TARG:SIZE 7;SIZE?"});
    EXPECT_EQ(s.Query(":REC:TARG:SIZE?"), "7");
    EXPECT_EQ(s.Errors(), kNone);
}

// A capture started, triggered and written through the commands: the file is a contiguous slice of the
// stream fed in; while it runs every setting is refused.
TEST(RecordCommands, ARemoteCaptureIsTriggeredWithTrgAndRefusesChangesWhileItRuns) {
    Rig rig(WithPorts("remote-capture"));
    auto s = rig.NewSession();
    InputFeeder feeder("remote-capture", 5'000'000);
    s.Send({":SYST:MODE REC;:REC:STOR:FILE 'E:\\cap.trp';MODE OVER;:REC:TARG:SIZE 2;TRIG:POS 50"});
    ASSERT_EQ(s.Errors(), kNone);
    EXPECT_EQ(s.Query(":SYST:STAT?"), "2");
    EXPECT_EQ(s.Query("*TRG;:SYST:STAT?"), "2") << "no capture: *TRG does nothing";
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Inst().Engine().InputFacts().synced; }));
    s.Send({":REC:STAR"});
    ASSERT_EQ(s.Errors(), kNone);
    EXPECT_EQ(s.Query(":SYST:STAT?"), "3");
    s.Send({":REC:STAR"});
    EXPECT_EQ(s.Errors(), kNone) << "a running capture: success without action";

    RunCases(
        s, {
               {.message = ":REC:STOR:FILE 'E:\\other.trp'", .errors = Err("Recording in progress")},
               {.message = ":REC:STOR:MODE NEW", .errors = Err("Recording in progress")},
               {.message = ":REC:SOUR SPI", .errors = Err("Recording in progress")},
               {.message = ":REC:TARG:TYPE DISK", .errors = Err("Recording in progress")},
               {.message = ":REC:TARG:TIME '0:0:10'", .errors = Err("Recording in progress")},
               {.message = ":REC:TARG:SIZE 2", .errors = Err("Recording in progress")},
               {.message = ":REC:TARG:TRIG:POS 10", .errors = Err("Recording in progress")},
               {.message = ":REC:TARG:UNLI ON", .errors = Err("Recording in progress")},
               {.message = ":REC:TARG:IGNO OFF", .errors = Err("Recording in progress")},
               {.message = ":REC:EXT OFF", .errors = Err("Recording in progress")},
               {.message = ":REC:ACQ:STOP", .errors = Err("Invalid command")},
               {.message = ":REC:TARG:SIZE?;TRIG:POS?;:REC:STOR:FILE?", .replies = {"2;50;\"E:\\cap.trp\""}},
               {.message = ":REC:STAN?", .replies = {"ARIB"}},
               {.message = ":REC:PACK?", .replies = {"188"}},
           });

    // The pre-trigger part fills; then the trigger, and the capture ends by itself.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Inst().Engine().CaptureWaitsForTrigger(); }));
    s.Send({"*TRG"});
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Inst().IsRecording(); }));
    EXPECT_EQ(s.Query(":SYST:STAT?"), "2");
    EXPECT_EQ(s.Errors(), kNone);
    EXPECT_TRUE(rig.remoteErrors.empty());

    const auto file = recordtest::ReadAll(rig.drive + "/cap.trp");
    EXPECT_GT(file.size(), (2u << 20) - 188);
    EXPECT_LE(file.size(), 2u << 20);
    EXPECT_GE(recordtest::MatchStream(file), 0) << "not a contiguous slice of the stream fed in";
    EXPECT_FALSE(std::filesystem::exists(rig.drive + "/tmp$$$.trp"));

    // The monitor's own run control, and the stop of a capture that is not running.
    RunCases(s, {
                    {.message = ":REC:STOP"},
                    {.message = ":REC:ACQ:STOP;:SYST:STAT?", .replies = {"0"}},
                    {.message = ":REC:ACQ:STOP"},
                    {.message = ":REC:ACQ:STAR;:SYST:STAT?", .replies = {"2"}},
                    {.message = ":REC:ACQ:STAR"},
                });
}

TEST(RecordCommands, ARemoteStartThatFailsReportsToTheRemoteSide) {
    Rig rig(WithPorts("remote-capture-fails"));
    auto s = rig.NewSession();
    InputFeeder feeder("remote-capture-fails", 5'000'000);
    // The record file's folder does not exist: the capture cannot create it.
    s.Send({":SYST:MODE REC;:REC:STOR:FILE 'E:\\missing\\cap.trp';:REC:TARG:SIZE 1;TRIG:POS 0", ":REC:STAR"});
    ASSERT_EQ(s.Errors(), kNone);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Inst().IsRecording(); }));
    EXPECT_EQ(rig.remoteErrors, std::vector<std::string>{"File not Open."});
    EXPECT_EQ(rig.ui.Messages().size(), 0u) << "no box for a remotely started capture";
}

TEST(RecordCommands, StartWithinTheFirstHundredSecondsIsRefused) {
    Rig rig;
    auto s = rig.NewSession();
    s.Send({":SYST:MODE REC"});
    platform::SetUptimeOffsetMilliseconds(0);
    const auto real = static_cast<int64_t>(platform::UptimeSeconds());
    platform::SetUptimeOffsetMilliseconds(-real * 1000 + 10'000);
    s.Send({":REC:STAR"});
    EXPECT_EQ(s.Errors(), Err("Windows initialization in progress"));
}

TEST(RecordCommands, ARamTargetMustFitTheRamBuffer) {
    platform::SetUptimeOffsetMilliseconds(1'000'000'000);
    CInstrument inst;
    remotetest::SmallRamEngine engine;
    inst.SetEngine(&engine);
    remotetest::Session s(inst, nullptr);
    inst.SetSystemMode(SystemMode::Record);
    RunCases(s, {
                    {.message = ":REC:TARG:TYPE RAM;TYPE?", .replies = {"RAM"}},
                    {.message = ":REC:TARG:SIZE 2", .errors = Err("Out of range")},
                    {.message = ":REC:TARG:SIZE 1;SIZE?", .replies = {"1"}},
                });
    inst.SetRecordSizeMB(2);  // as a preset may have left it
    RunCases(s, {{.message = ":REC:STAR", .errors = Err("Capture size is too large for RAM mode")}});
    platform::SetUptimeOffsetMilliseconds(0);
}

}  // namespace
