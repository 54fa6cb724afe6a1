// The :PLAY commands: settings with their ranges and texts, the data file, and the run control with
// the errors of a remotely started run going to the remote side instead of a box.
#include <gtest/gtest.h>

#include "RemoteRig.h"
#include "orbitrax/engine/WindowMessages.h"

using remotetest::Rig;

namespace {

using remotetest::Err;
using remotetest::kNone;

using remotetest::RunCases;

TEST(PlayCommands, RatesAndTheirRanges)
{
    Rig rig;
    auto s = rig.NewSession();
    // A ratio is a fraction of 27 Mbit/s, so 1,27 reads back as a rate of 1, and 2,27 makes the
    // file's own rate 2. Fixing the ES rate therefore fails at 1 and works at 4. Once it is fixed,
    // 1.5 is refused as well and the rate stays at 4. The upper limit of 250 is itself allowed.
    RunCases(s, {
                    {.message = ":PLAY:CLOC:RATE 250"},
                    {.message = ":PLAY:CLOC:RATE 250.0001", .errors = Err("out of range")},
                    {.message = ":PLAY:CLOC:DEF:RATE 0", .errors = Err("Out of range")},
                    {.message = ":PLAY:CLOC:RATE:RATI 1,27;RATI?", .replies = {"1,27"}},
                    {.message = ":PLAY:CLOC:RATE?", .replies = {"1.00000000E+00"}},
                    {.message = ":PLAY:CLOC:RATE:RATI 0,1", .errors = Err("Invalid argument")},
                    {.message = ":PLAY:CLOC:RATE:RATI 2000000001,1", .errors = Err("Invalid argument")},
                    {.message = ":PLAY:CLOC:DEF:RATE:RATI 2,27;RATI?", .replies = {"2,27"}},
                    // ES rate fixed: the play rate must stay above the file's own (2 Mbit/s now).
                    {.message = ":PLAY:CLOC:ESRA ON", .errors = Err("Clock Rate must be faster than original")},
                    {.message = ":PLAY:CLOC:RATE 4;:PLAY:CLOC:ESRA ON;ESRA?", .replies = {"1"}},
                    {.message = ":PLAY:CLOC:RATE 1.5", .errors = Err("Clock Rate must be faster than original")},
                    {.message = ":PLAY:CLOC:RATE?", .replies = {"4.00000000E+00"}},
                });
}

TEST(PlayCommands, SettingsWithTheirQueryForms)
{
    Rig rig;
    auto s = rig.NewSession();
    // Some answers differ from what was sent: NONTS comes back in its short form NONT, and setting
    // PSYN to NONE also clears the DVAL of 50. The PCR limits follow from MPEG-2, where the base
    // has 33 bits, so 8589934591 (2^33 - 1) is the last value, and the extension runs from 0 to
    // 299.
    RunCases(s, {
                    {.message = ":PLAY:LOOP OFF;LOOP?", .replies = {"0"}},
                    {.message = ":PLAY:UPDA OFF;UPDA?", .replies = {"0"}},
                    {.message = ":PLAY:AUTO ON;AUTO?", .replies = {"1"}},
                    {.message = ":PLAY:SPIO OFF;SPIO?", .replies = {"0"}},
                    {.message = ":PLAY:SOUR?", .replies = {"DISK"}},
                    {.message = ":PLAY:CLOC:SOUR EXT10M;SOUR?", .replies = {"EXT10M"}},
                    {.message = ":PLAY:CLOC:SOUR ASI", .errors = Err("Invalid argument")},
                    {.message = ":PLAY:SYNC SF;SYNC?", .replies = {"SF"}},
                    {.message = ":PLAY:SYNC:PSYN?", .replies = {"NONE"}},
                    {.message = ":PLAY:SYNC:PSYN 100;PSYN?", .replies = {"100"}},
                    {.message = ":PLAY:SYNC:PSYN 300", .errors = Err("Invalid argument")},
                    {.message = ":PLAY:SYNC:PSYN?", .replies = {"100"}},
                    {.message = ":PLAY:SYNC:DVAL 50;DVAL?", .replies = {"50"}},
                    {.message = ":PLAY:SYNC:PSYN NONE;PSYN?;DVAL?", .replies = {"NONE;NONE"}},
                    {.message = ":PLAY:PACK?", .replies = {"188"}},
                    {.message = ":PLAY:PACK 192", .errors = Err("Invalid packet size")},
                    {.message = ":PLAY:PACK 204;PACK?", .replies = {"204"}},
                    {.message = ":PLAY:PACK NONTS;PACK?", .replies = {"NONT"}},
                    {.message = ":PLAY:PCR:INIT 8589934592,0", .errors = Err("Invalid argument")},
                    {.message = ":PLAY:PCR:INIT 1,300", .errors = Err("Invalid argument")},
                    {.message = ":PLAY:PCR:INIT 8589934591,299;INIT?", .replies = {"8589934591,299"}},
                    {.message = ":PLAY:SSPO 5,99;SSPO?", .replies = {"5,99"}},
                    {.message = ":PLAY:TIME:MODE OS;MODE?", .replies = {"OS"}},
                    {.message = ":PLAY:STAN?", .replies = {"ARIB"}},
                });
}

TEST(PlayCommands, PcrStressParametersAreCheckedInOrder)
{
    Rig rig;
    auto s = rig.NewSession();
    // PULS needs a fourth number, the pulse width, while the same three are one too many for RAND.
    // PID 8192 is one past the 13-bit maximum. A negative amplitude is refused for SIN but
    // accepted for PULS and OFFS. A width of 100 in a period of 100 is refused, while 40 fits.
    // With a function active on PID 100, one for PID 200 is refused, but OFFS on PID 100 replaces
    // it.
    RunCases(s, {
                    {.message = ":PLAY:PCR:INAC?", .replies = {"NONE"}},
                    {.message = ":PLAY:PCR:INAC PULS,100,1000,200", .errors = Err("Missing parameter")},
                    {.message = ":PLAY:PCR:INAC RAND,100,1000,200", .errors = Err("Too many parameters")},
                    {.message = ":PLAY:PCR:INAC SIN,8192,10,100", .errors = Err("PID is out of range")},
                    {.message = ":PLAY:PCR:INAC SIN,100,-1,100", .errors = Err("Amplitude is out of range")},
                    {.message = ":PLAY:PCR:INAC SIN,100,10,4", .errors = Err("Period is out of range")},
                    {.message = ":PLAY:PCR:INAC PULS,100,-10,100,100", .errors = Err("Pulse Width is out of range")},
                    {.message = ":PLAY:PCR:INAC PULS,100,-10,100,40;INAC?", .replies = {"PULS,100,-10,100,40"}},
                    {.message = ":PLAY:PCR:INAC SIN,200,10,100",
                     .errors = Err("PCR Stress Function already applied")},
                    {.message = ":PLAY:PCR:INAC OFFS,100,-5;INAC?", .replies = {"OFFS,100,-5"}},
                    {.message = ":PLAY:PCR:INAC NONE;INAC?", .replies = {"NONE"}},
                });
}

TEST(PlayCommands, TimePacketDateIsARealDateTheStandardCanCarry)
{
    Rig rig;
    auto s = rig.NewSession();
    // 2024 is a leap year and 2023 is not, so 29 February is valid only in the first. 2040 lies
    // past the end of the 16-bit Modified Julian Date in 2038, and ATSC time starts in January
    // 1980, so 1979 cannot be expressed. The last query shows that the refusals kept the first
    // date.
    RunCases(s, {
                    {.message = ":PLAY:TIME:DEF 2024,2,29,23,59,58;DEF?", .replies = {"2024,2,29,23,59,58"}},
                    {.message = ":PLAY:TIME:DEF 2023,2,29,0,0,0", .errors = Err("Invalid argument")},
                    {.message = ":PLAY:TIME:DEF 2024,1,1,24,0,0", .errors = Err("Invalid argument")},
                    {.message = ":PLAY:TIME:DEF 2040,1,1,0,0,0", .errors = Err("Out of range")},
                    {.message = ":SYST:STAN ATSC;:PLAY:TIME:DEF 1979,1,1,0,0,0", .errors = Err("Out of range")},
                    {.message = ":PLAY:TIME:DEF?", .replies = {"2024,2,29,23,59,58"}},
                });
}

TEST(PlayCommands, DataFileOpensOnlyInsideTheDrives)
{
    Rig rig;
    auto s = rig.NewSession();
    rig.WriteClip();
    // A valid stream placed beside the drive folder, so that only its location can be the reason
    // for the refusal. The native path and the route through .. both get the same text as a
    // missing file.
    const std::string outside = rig.dir.Write("outside.ts", test::ProgrammeAtRate(188 * 2000, 4.0));
    const std::string native = ":PLAY:LOAD:FILE '" + outside + "'";
    RunCases(s, {
                    {.message = ":PLAY:LOAD:FILE 'E:\\missing.ts'", .errors = Err("File not open")},
                    {.message = native.c_str(), .errors = Err("File not open")},
                    {.message = ":PLAY:LOAD:FILE 'E:\\..\\outside.ts'", .errors = Err("File not open")},
                    {.message = ":PLAY:LOAD:FILE ''"},
                    {.message = ":PLAY:LOAD:FILE 'E:\\clip.ts';FILE?", .replies = {"\"E:\\clip.ts\""}},
                    {.message = ":PLAY:STAN?", .replies = {"ARIB"}},
                });
}

TEST(PlayCommands, StartNeedsAFileAndAStartedRunReportsItsErrorsToTheRemoteSide)
{
    Rig rig;
    auto s = rig.NewSession();
    s.Send({":PLAY:STAR"});
    EXPECT_EQ(s.Errors(), Err("File not selected"));
    rig.WriteClip();
    s.Send({":PLAY:LOAD:FILE 'E:\\clip.ts'", ":PLAY:STAR"});
    ASSERT_EQ(s.Errors(), kNone);
    EXPECT_EQ(s.Query(":SYST:STAT?"), "1");
    // The output runs empty: the run was started remotely, so no box, but the remote error.
    const size_t boxes = rig.ui.Messages().size();
    rig.app->MainWindow().Post(
        orbitrax::EngineEventMessage{orbitrax::EngineEvent::PlayFifoEmpty, 0}.ToMessage());
    // Gives the window time to handle the posted message. Without pumping, the checks below could
    // run before the event has been dealt with.
    rig.app->MainWindow().PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(rig.ui.Messages().size(), boxes);
    EXPECT_EQ(rig.remoteErrors, std::vector<std::string>{"Error: Output Buffer Empty."});
    s.Send({":PLAY:STOP"});
    EXPECT_EQ(s.Query(":SYST:STAT?"), "0");
    EXPECT_EQ(s.Errors(), kNone);
}

TEST(PlayCommands, StartWithinTheFirstHundredSecondsIsRefused)
{
    Rig rig;
    auto s = rig.NewSession();
    rig.WriteClip();
    s.Send({":PLAY:LOAD:FILE 'E:\\clip.ts'"});
    // The offset is cleared first so that the real uptime can be read. The new offset then makes
    // the clock show about 10 s: with 5000 s of real uptime it is -4,990,000 ms. The clip is
    // already loaded, so the start cannot fail for lack of a file.
    platform::SetUptimeOffsetMilliseconds(0);
    const auto real = static_cast<int64_t>(platform::UptimeSeconds());
    platform::SetUptimeOffsetMilliseconds(-real * 1000 + 10'000);
    s.Send({":PLAY:STAR"});
    EXPECT_EQ(s.Errors(), Err("Windows initialization in progress"));
}

TEST(PlayCommands, StartAndStopPositionsAsTimesAtThePlayRate)
{
    Rig rig;
    auto s = rig.NewSession();
    // 27 Mbit/s, 188-byte packets: 10 s are 179,521.27 packets, cut to whole ones.
    RunCases(
        s, {
               {.message = ":PLAY:SSPO:TIME '0:0:10','0:1:0';:PLAY:SSPO?", .replies = {"179521,1077127"}},
               {.message = ":PLAY:SSPO:TIME?", .replies = {"\"00:00:10\",\"00:01:00\""}},
               {.message = ":PLAY:SSPO:TIME '10','0:1:0'", .errors = Err("Invalid format")},
               {.message = ":PLAY:SSPO:TIME '0:0:1','0:-1:0'", .errors = Err("Invalid argument")},
               {.message = ":PLAY:CLOC:RATE 2.7;:PLAY:SSPO:TIME?", .replies = {"\"00:01:40\",\"00:10:00\""}},
               {.message = ":PLAY:SSPO:TIME '1:0:0','2:0:0';:PLAY:SSPO?", .replies = {"6462765,12925531"}},
           });
}

TEST(PlayCommands, WithRamSourceAFileAndARangeThatDoNotFitAreRefusedBeforeTheStart)
{
    test::TempDir dir;
    platform::Drives().SetDrive('E', dir.Path());
    // Moves the clock to at least 1,000,000 s of uptime, so that the refusal of an early start
    // does not hide the one tested here. The test sets up the drive and the clock itself because
    // it uses its own engine instead of a Rig.
    platform::SetUptimeOffsetMilliseconds(1'000'000'000);
    CInstrument inst;
    remotetest::SmallRamEngine engine;
    inst.SetEngine(&engine);
    remotetest::Session s(inst, nullptr);
    dir.Write("big.ts", test::ProgrammeAtRate(188 * 8000, 4.0));  // 1.5 MB
    inst.SetCurrentFile("E:\\big.ts");
    ASSERT_EQ(inst.SetRamSource(true), 0);
    // The end position is included, so 0,7999 is 8000 packets or 1,504,000 bytes, which is more
    // than the small engine's RAM holds. 0,4999 is 5000 packets of 188 bytes. The size of the
    // range decides, not that of the file, which stays the same in both cases.
    RunCases(
        s, {
               {.message = ":PLAY:SSPO 0,7999;:PLAY:STAR", .errors = Err("File size too large for RAM mode")},
               {.message = ":PLAY:SSPO 0,4999;:PLAY:STAR"},  // 940,000 bytes fit
           });
    // The drive map and the uptime offset are shared by the whole process, so they are put back
    // for the tests that follow.
    platform::Drives().SetDrive('E', "");
    platform::SetUptimeOffsetMilliseconds(0);
}

} // namespace
