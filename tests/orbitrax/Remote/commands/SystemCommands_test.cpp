// The common, :SYSTem and :DISPlay commands against the instrument on the simulated board.
#include <gtest/gtest.h>

#include "RemoteRig.h"

using remotetest::Rig;

namespace {

using remotetest::RunCases;

// LoadCommandTables runs in the Session constructor, which keeps the failures it returns. The loop
// turns each of them into a test failure of its own, so one run names them all, and an empty list
// passes.
TEST(SystemCommands, TablesLoadWhole)
{
    Rig rig;
    auto s = rig.NewSession();
    for (const auto& f : s.failures)
        ADD_FAILURE() << f.caption << ": " << f.text;
}

TEST(SystemCommands, CommonCommands)
{
    Rig rig;
    auto s = rig.NewSession();
    // The rows share one session and run in order, and the error queue is drained after each row.
    // So the error that *IDN?;*OPT? leaves behind cannot reach the closing :SYST:ERR?, which must
    // find the queue empty.
    RunCases(s, {
                    {.message = "*IDN?", .replies = {"VELMORA, ZR5000, V4.11, H01, C02"}},
                    {.message = "*IDN?;*OPT?", .replies = {"VELMORA, ZR5000, V4.11, H01, C02"},
                     .errors = {"-440,\"Query UNTERMINATED after indefinite response,No further parameters allowed "
                                "following output of arbitrary data\""}},
                    {.message = "*OPT?", .replies = {"0"}},
                    {.message = "*TST?", .replies = {"1"}},
                    {.message = "*WAI;*TRG"},
                    // Nothing runs: *OPC? answers at once.
                    {.message = "*OPC?", .replies = {"1"}},
                    {.message = ":SYST:ERR?", .replies = {"0,\"No error\""}},
                });
}

TEST(SystemCommands, SystemSettingsAndTheirRefusals)
{
    Rig rig;
    auto s = rig.NewSession();
    // A setting and its query go in one message, so the reply shows what that message stored. Port
    // 1023 is refused and the next row still reads 49152: a refused value leaves the old one in
    // place.
    RunCases(s, {
                    {.message = ":SYST:MODE?", .replies = {"PLAY"}},
                    {.message = ":SYST:STAT?", .replies = {"0"}},
                    {.message = ":SYST:OPT?", .replies = {"0,0,0"}},
                    {.message = ":SYST:STAN DVB;STAN?", .replies = {"DVB"}},
                    {.message = ":SYST:STAN NONTS", .errors = {"-141,\"Invalid character data,Invalid enumeration\""}},
                    {.message = ":DISP:VIEW:FORM DEC;FORM?", .replies = {"DEC"}},
                    {.message = ":SYST:COMM:SOCK:PORT 1023",
                     .errors = {"-200,\"Execution error,Invalid port number\""}},
                    {.message = ":SYST:COMM:SOCK:PORT?", .replies = {"49152"}},
                    {.message = ":SYST:COMM:SOCK:PORT 65535;PORT?", .replies = {"65535"}},
                    {.message = ":SYST:COMM:SOCK:TXTERM LFCR;TXTERM?", .replies = {"LFCR"}},
                    {.message = ":SYST:COMM:SOCK:RXTERM CR;RXTERM?", .replies = {"CR"}},
                    {.message = ":SYST:KLOC ON;KLOC?", .replies = {"1"}},
                });
    // The same settings seen from the instrument's side: 65535 is the last port accepted, and 3
    // and 1 are the stored forms of the two terminators set above.
    EXPECT_EQ(rig.Inst().RemoteSocket(), (RemoteSocketSettings{65535, 3, 1}));
    // KLOC ON reaches the frame face once; the query in the same message must not add a second
    // call.
    EXPECT_EQ(rig.face.lockout, std::vector<bool>{true});
    EXPECT_EQ(rig.Inst().Settings().m_standard, ts::StreamType::Dvb);
}

TEST(SystemCommands, PresetAndResetBringTheDefaultsBackAndClearStatus)
{
    Rig rig;
    auto s = rig.NewSession();
    // Three messages: the first moves settings off their defaults, the second sets the enable
    // register, and the unknown header of the third leaves an error in the queue for *RST to
    // clear.
    s.Send({":PLAY:LOOP OFF;:PLAY:CLOC:RATE 4;:SYST:KLOC ON", "*ESE 255", ":BOGUS"});
    s.Send({"*RST"});
    EXPECT_EQ(s.Errors(), std::vector<std::string>{}); // *RST cleared the queue
    EXPECT_EQ(s.Query(":PLAY:LOOP?"), "1");
    EXPECT_EQ(s.Query(":PLAY:CLOC:RATE:RATI?"), "1,1");
    EXPECT_FALSE(rig.Inst().RemoteLockout());
    EXPECT_EQ(rig.face.lockout, (std::vector<bool>{true, false}));
    EXPECT_EQ(s.Query("*ESE?"), "255"); // *RST keeps the enable registers
    s.Send({":SYST:PRES"});
    EXPECT_EQ(s.Query("*ESE?"), "255");
}

TEST(SystemCommands, ModeSwitchIsRefusedWhileTheOtherModeRuns)
{
    Rig rig;
    auto s = rig.NewSession();
    rig.Inst().SetRunThreadRunning(true); // a playback runs
    EXPECT_EQ(s.Send({":SYST:MODE REC"}), std::vector<std::string>{});
    EXPECT_EQ(s.Errors(), std::vector<std::string>{"-200,\"Execution error,Invalid argument\""});
    s.Send({":SYST:MODE PLAY"}); // in that mode already: nothing happens
    EXPECT_EQ(s.Errors(), std::vector<std::string>{});
    rig.Inst().SetRunThreadRunning(false);
}

TEST(SystemCommands, LearnStringReplayedIntoAFreshInstrumentGivesTheSameState)
{
    std::string learnt;
    InstrumentSettings before;
    std::string recordFile;
    {
        // This rig must be gone before the fresh one is built. Both map drive E for the whole
        // process, and the destructor clears that mapping, so a longer-lived first rig would take
        // the drive away from the second.
        Rig rig;
        auto s = rig.NewSession();
        s.Send({":PLAY:LOOP OFF;UPDA OFF;:PLAY:CLOC:RATE 12.5;:PLAY:SSPO 10,2000",
                ":SYST:STAN ATSC;:DISP:VIEW:FORM OCT;:PLAY:PCR:INIT 8589934591,299;:PLAY:TIME:MODE USER",
                ":PLAY:SYNC:PSYN 100;DVAL 50;:PLAY:AUTO ON;SPIO OFF;CLOC:ISDBT:CONV OFF",
                ":REC:STOR:FILE 'E:\\caps\\a.trp';MODE NEW;:REC:TARG:TIME '0:1:30';SIZE 20;TRIG:POS 30",
                ":REC:TARG:IGNO ON;:REC:EXT RISE"});
        ASSERT_EQ(s.Errors(), std::vector<std::string>{});
        learnt = s.Query("*LRN?");
        before = rig.Inst().Settings();
        recordFile = rig.Inst().RecordRun().CurrentRecordFile();
    }
    Rig fresh;
    auto s = fresh.NewSession();
    // If a fresh instrument already had these settings, the comparison after the replay would
    // prove nothing.
    ASSERT_NE(fresh.Inst().Settings(), before);
    s.Send({learnt});
    EXPECT_EQ(s.Errors(), std::vector<std::string>{}) << learnt;
    EXPECT_EQ(fresh.Inst().Settings(), before) << learnt;
    EXPECT_EQ(fresh.Inst().RecordRun().CurrentRecordFile(), recordFile);
    EXPECT_EQ(s.Query("*LRN?"), learnt);
}

} // namespace
