// The option command sets, each through the in-memory driver against the instrument on the simulated
// board with its option fitted: messages, their replies and the error queue after each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "RemoteRig.h"
#include "hwsim/options/Ieee1394Board.h"
#include "orbitrax/options/LinkCard.h"
#include "tests/orbitrax/options/ModulatorSimFixture.h"

using remotetest::Rig;
using remotetest::RunCases;

namespace {

// Builds the whole error queue expected after a single failure, so Err("Unknown node") gives one
// entry reading -200,"Execution error,Unknown node". The detail must match the instrument's text,
// including its capitals.
std::vector<std::string> Err(const char* text) {
    return {std::string("-200,\"Execution error,") + text + "\""};
}
// The same error number without a detail text, which is what the refused ASI format gives while
// the modulator runs.
const std::vector<std::string> kExecutionError = {"-200,\"Execution error\""};
// What a message gets when its command set was not loaded, as opposed to the -200 entries of a
// command that was found but refused.
const std::vector<std::string> kUndefinedHeader = {"-113,\"Undefined header,Command not found\""};

// The folder matters only to the modulator tests, so the other boards leave it empty.
CCardHardwareConfig Fitted(orbitrax::OptionBoard board, std::string modulatorFolder = {}) {
    CCardHardwareConfig c;
    c.optionBoard = board;
    c.modulatorFolder = std::move(modulatorFolder);
    return c;
}

// The option's versions as the program's remote server reports them.
void WithOptionVersions(remotetest::Session& s, Rig& rig) {
    // The lambda keeps a reference to the rig, so the rig has to outlive the session. The tests
    // ensure this by declaring the rig first. The parameter values[5] is really a pointer, so the
    // length is a convention between caller and callee and is not checked.
    s.host.optionVersions = [&rig](int values[5]) { return rig.hardware.OptionVersions(values); };
}

// A folder with FPGA files that the simulated modulator takes.
struct FpgaFiles {
    // The folder exists from construction to destruction of this object. Declare it before the Rig
    // that is given its path, so that it is removed only after the rig is gone. The path member
    // has its value before this body runs, although it is declared last.
    FpgaFiles() {
        std::filesystem::create_directories(path);
        for (const char* name : {"U600.bit", "U700.bit"}) {
            const std::vector<uint8_t> f = modtest::BitFile();
            // The stream is a temporary that closes at the end of the statement, so each file is
            // complete on disk before a rig can read it.
            std::ofstream(path / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
        }
    }
    ~FpgaFiles() { std::filesystem::remove_all(path); }
    // The process id keeps test programs that run at the same time out of each other's folder.
    // Tests within one process share the name, which works because each removes the folder before
    // the next creates it.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("optcmd-kvr-" + std::to_string(getpid()));
};

}  // namespace

// With the ASI board fitted, the headers of the other sets must be unknown to the parser itself,
// not merely refused on execution.
TEST(OptionCommands, OnlyTheFittedOptionsSetIsLoaded) {
    Rig rig(Fitted(orbitrax::OptionBoard::Asi));
    auto s = rig.NewSession();
    EXPECT_TRUE(s.failures.empty());
    RunCases(s, {
                    {.message = ":PLAY:ASI:FORM?", .replies = {"PACK"}},
                    {.message = ":PLAY:UNIV:LEVE?", .errors = kUndefinedHeader},
                    {.message = ":I1394I:STAT?", .errors = kUndefinedHeader},
                    {.message = ":CAL:MODE?", .errors = kUndefinedHeader},
                });
    // A rig with no option is the counterpart: here even the ASI header that worked above is
    // undefined.
    Rig none;
    auto bare = none.NewSession();
    RunCases(bare, {{.message = ":PLAY:ASI:FORM?", .errors = kUndefinedHeader}});
}

TEST(OptionCommands, AsiSet) {
    Rig rig(Fitted(orbitrax::OptionBoard::Asi));
    auto s = rig.NewSession();
    WithOptionVersions(s, rig);
    // After a semicolon, a header without a leading colon continues at the level of the one before
    // it, so FORM? means :PLAY:ASI:FORM?. With a colon it starts again from the root, as in
    // :REC:ASI:THRO?. BURS is a second spelling of BYTE on input, and the query answers BYTE. WORD
    // fails in the parser as an unknown enumeration text, hence -141 and not -200.
    RunCases(s, {
                    {.message = ":SYST:OPT?", .replies = {"1,3,21"}},
                    {.message = ":PLAY:ASI:FORM BURS;FORM?", .replies = {"BYTE"}},
                    {.message = ":PLAY:ASI:FORM PACK;FORM?", .replies = {"PACK"}},
                    // Play and record share one through-out flag.
                    {.message = ":PLAY:ASI:THRO OFF;:REC:ASI:THRO?", .replies = {"0"}},
                    {.message = ":REC:ASI:THRO ON;:PLAY:ASI:THRO?", .replies = {"1"}},
                    {.message = ":PLAY:ASI:FORM WORD",
                     .errors = {"-141,\"Invalid character data,Invalid enumeration\""}},
                });
}

TEST(OptionCommands, UniversalInterfaceSet) {
    Rig rig(Fitted(orbitrax::OptionBoard::UnivIf));
    auto s = rig.NewSession();
    // Level, format and clock edge are set on one side and read on the other, which shows that
    // play and record use one value for each. A refused PICL 3 must leave the earlier 4 in place,
    // so the query after it is part of the check.
    RunCases(s, {
                    {.message = ":PLAY:UNIV:LEVE TTL;LEVE?", .replies = {"TTL"}},
                    {.message = ":REC:UNIV:LEVE?", .replies = {"TTL"}},
                    {.message = ":PLAY:UNIV:FORM SER;:REC:UNIV:FORM?", .replies = {"SER"}},
                    {.message = ":REC:UNIV:CLOC FALL;:PLAY:UNIV:CLOC?", .replies = {"FALL"}},
                    {.message = ":PLAY:UNIV:PICL 4;PICL?", .replies = {"4"}},
                    {.message = ":PLAY:UNIV:PICL 3", .errors = Err("Invalid argument")},
                    {.message = ":PLAY:UNIV:PICL?", .replies = {"4"}},
                    {.message = ":REC:UNIV:PSYN OFF;PSYN?", .replies = {"0"}},
                    {.message = ":REC:UNIV:RECE DIFF;RECE?", .replies = {"DIFF"}},
                    {.message = ":REC:UNIV:TERM OFF;TERM?", .replies = {"0"}},
                });
    // The recording flag is set directly on the instrument, without a real run. While it is set,
    // changes are refused but queries are still answered, and TERM still reads 0 after the refused
    // ON.
    rig.Inst().SetRecording(true);
    RunCases(s, {
                    {.message = ":REC:UNIV:TERM ON", .errors = Err("Recording in progress")},
                    {.message = ":REC:UNIV:LEVE ECL", .errors = Err("Recording in progress")},
                    {.message = ":REC:UNIV:TERM?", .replies = {"0"}},
                });
    rig.Inst().SetRecording(false);
}

TEST(OptionCommands, BncSerialSet) {
    Rig rig(Fitted(orbitrax::OptionBoard::BncIf));
    auto s = rig.NewSession();
    // As on the universal interface, level and clock edge are common to play and record. LVDS is
    // not among this board's level texts, so the parser rejects it with -141 before the command
    // can run.
    RunCases(s, {
                    {.message = ":PLAY:BNC:LEVE TTL;:REC:BNC:LEVE?", .replies = {"TTL"}},
                    {.message = ":PLAY:BNC:LEVE LVDS",
                     .errors = {"-141,\"Invalid character data,Invalid enumeration\""}},
                    {.message = ":REC:BNC:CLOC FALL;:PLAY:BNC:CLOC?", .replies = {"FALL"}},
                    {.message = ":REC:BNC:PSYN OFF;PSYN?", .replies = {"0"}},
                });
}

TEST(OptionCommands, DheiSet) {
    Rig rig(Fitted(orbitrax::OptionBoard::Dhei));
    auto s = rig.NewSession();
    RunCases(s, {
                    {.message = ":REC:DHEI:INPU EXOU;INPU?", .replies = {"EXOU"}},
                    {.message = ":PLAY:DHEI:THRO OFF;:REC:DHEI:THRO?", .replies = {"0"}},
                });
    // The same input setting that was accepted a moment ago is refused as soon as recording is
    // flagged.
    rig.Inst().SetRecording(true);
    RunCases(s, {{.message = ":REC:DHEI:INPU EXIN", .errors = Err("Recording in progress")}});
    rig.Inst().SetRecording(false);
}

TEST(OptionCommands, Ieee1394SetInPlayMode) {
    Rig rig(Fitted(orbitrax::OptionBoard::Ieee1394));
    auto s = rig.NewSession();
    WithOptionVersions(s, rig);
    // The cast is unchecked and is valid only because this rig was built with the Ieee1394 board.
    // The reference points into the rig's hardware and must not be used after the rig is gone.
    auto& board = *static_cast<hwsim::Ieee1394Board*>(rig.hardware.Bus().Option());
    // The order matters, since the connection state carries over from case to case. The catalogue
    // lists nodes 1 to 3 and NODE:ID? reports the instrument itself as node 0, so CONN 0 and CONN
    // 4 are both refused. CONN -1 means no connection and is accepted, and -1 is also what CONN?
    // answers when nothing is connected. Play mode takes a single node, so a second number is a
    // parameter error, and MODE PRO is not available.
    RunCases(
        s,
        {
            {.message = ":SYST:OPT?", .replies = {"5,3,21"}},
            {.message = ":I1394I:MODE?", .replies = {"PTOP"}},
            {.message = ":I1394I:MODE PRO", .errors = Err("Invalid argument")},
            {.message = ":I1394I:NODE:CAT?",
             .replies = {"\"1,12624129,65537,Kurobe,DHR-1000 D-VHS\","
                         "\"2,45250,-1,Minial Cfg Vendor,Minial Cfg Model\","
                         "\"3,13689601,131074,Tessera Digital,TS-400 Tuner\""}},
            {.message = ":I1394I:NODE:ID?", .replies = {"\"0,1447382095,1886663939,Velmora,ZR5000 op.05\""}},
            {.message = ":I1394I:STAT?;CONN?", .replies = {"0;-1"}},
            {.message = ":I1394I:CONN 1,2", .errors = {"-108,\"Parameter not allowed,Too many parameters\""}},
            {.message = ":I1394I:CONN 4", .errors = Err("Invalid argument")},
            {.message = ":I1394I:CONN 0", .errors = Err("Invalid argument")},
            {.message = ":I1394I:CONN -1;STAT?", .replies = {"0"}},
            // Play mode: the instrument talks to the deck.
            {.message = ":I1394I:CONN 1;STAT?;CONN?", .replies = {"1;1"}},
            {.message = ":I1394I:DISC;STAT?;CONN?", .replies = {"0;-1"}},
            {.message = ":I1394I:TOTU ON;TOTU?", .replies = {"1"}},
            {.message = ":I1394I:TOTU OFF;RES"},
            {.message = ":PLAY:ASI:FORM BURS;FORM?", .replies = {"BYTE"}},
            {.message = ":REC:I1394I:INPU ASI;INPU?", .replies = {"ASI"}},
            {.message = ":REC:I1394I:PART OFF;PART?", .replies = {"0"}},
        });
    // The cases above connected and then disconnected, so nothing may still be going out on the
    // bus.
    EXPECT_FALSE(board.Transmitting());
    // The deck busy playing: no connection.
    board.Device(0)->SetTransport(hwsim::Ieee1394Device::Transport::Playing);
    // Devices count from 0 and nodes from 1, so Device(0), now playing, is the node 1 that is
    // addressed here.
    RunCases(s, {{.message = ":I1394I:CONN 1", .errors = Err("Cannot connect")}});
    // Alone on the bus, once the card has taken the bus reset.
    board.RemoveAllDevices();
    int count = 0, own = 0;
    // Removing the devices reaches the card with a delay, so poll until the call succeeds and only
    // the instrument's own node is left. The loop gives up after 2000 waits of at least a
    // millisecond each. Without the wait, the next cases could still meet the old node list.
    for (int i = 0; i < 2000 && !(rig.Inst().Ieee1394().Card()->NodeCount(count, own) == 0 && count == 1);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    RunCases(s, {
                    {.message = ":I1394I:CONN 1", .errors = Err("Unknown node")},
                    {.message = ":I1394I:NODE:CAT?", .replies = {"\"\""}},
                });
}

TEST(OptionCommands, Ieee1394SetProbesInRecordMode) {
    Rig rig(Fitted(orbitrax::OptionBoard::Ieee1394));
    auto s = rig.NewSession();
    auto& board = *static_cast<hwsim::Ieee1394Board*>(rig.hardware.Bus().Option());
    // MODE PRO, refused in play mode, is accepted once the system is in record mode, and CONN then
    // takes two nodes, the sender and the receiver. They must differ, and both must be given. The
    // pair 3,1 is valid but fails here because no stream has been set up between the two yet.
    RunCases(s, {
                    {.message = ":SYST:MODE REC;:I1394I:MODE PRO;MODE?", .replies = {"PRO"}},
                    {.message = ":I1394I:CONN 3,3", .errors = Err("Invalid argument")},
                    {.message = ":I1394I:CONN 3,1", .errors = Err("Data stream not detected")},
                    {.message = ":I1394I:CONN 3", .errors = {"-109,\"Missing parameter,Missing parameter\""}},
                    {.message = ":I1394I:CONN 3,-1;STAT?;CONN?", .replies = {"0;-1,-1"}},
                });
    // The tuner sends to the deck on channel 45 (after the mode's bus reset).
    board.Device(2)->SetOpcr(0, 0x81000000u | (45u << 16));
    board.Device(0)->SetIpcr(0, 0x81000000u | (45u << 16));
    RunCases(s, {{.message = ":I1394I:CONN 3,1;STAT?;CONN?", .replies = {"1;3,1"}}});
    // The instrument must listen on the channel read from the two devices, since no message ever
    // named 45.
    EXPECT_EQ(board.ReceiveChannel(), 45);
    rig.Inst().SetRecording(true);
    // On this board the refusal during recording reads "Invalid command", not "Recording in
    // progress" as on the universal and DHEI interfaces.
    RunCases(s, {
                    {.message = ":I1394I:MODE PTOP", .errors = Err("Invalid command")},
                    {.message = ":REC:I1394I:INPU ASI", .errors = Err("Invalid command")},
                    {.message = ":REC:I1394I:PART OFF", .errors = Err("Invalid command")},
                });
    rig.Inst().SetRecording(false);
}

TEST(OptionCommands, ModulatorSetWithCalibration) {
    FpgaFiles files;
    Rig rig(Fitted(orbitrax::OptionBoard::IsdbtModulator, files.path.string()));
    auto s = rig.NewSession();
    WithOptionVersions(s, rig);
    // The cases run as one sequence. Frequency channels 12 and 63 are refused, and the 62 set
    // through :PLAY is what :REC reads back. :CAL:DATA takes a channel, then coarse gain, fine
    // gain and offset for I, then the same three for Q. Each bad message has one wrong field, so
    // the error names exactly that one. The message with coarse gain 16 is sent twice: outside
    // calibration mode it fails with "Not cal mode", so the mode is checked before the values.
    RunCases(s,
             {
                 // Reported as type 0, then the low nibble of 1044, the control word's top byte, coder,
                 // framer, 1040.
                 {.message = ":SYST:OPT?", .replies = {"0,3,21,33,49,18"}},
                 {.message = ":PLAY:ISDBT:FREQ:CHAN 62;CHAN?", .replies = {"62"}},
                 {.message = ":PLAY:ISDBT:FREQ:CHAN 63", .errors = Err("out of range")},
                 {.message = ":REC:ISDBT:FREQ:CHAN 12", .errors = Err("out of range")},
                 {.message = ":REC:ISDBT:FREQ:CHAN?", .replies = {"62"}},
                 {.message = ":PLAY:ISDBT:PLL:LOCK?", .replies = {"1"}},
                 {.message = ":PLAY:ASI:FORM BYTE;FORM?", .replies = {"BYTE"}},
                 {.message = ":REC:ISDBT:CLOC:SOUR?", .replies = {"ASI"}},
                 {.message = ":REC:ISDBT:CLOC:SOUR INT", .errors = Err("Invalid argument")},
                 {.message = ":REC:ISDBT:CLOC:SOUR EXTP", .errors = Err("Invalid argument")},
                 {.message = ":REC:ISDBT:CLOC:SOUR EXT27M;SOUR?", .replies = {"EXT27M"}},
                 {.message = ":REC:ISDBT:CLOC:SOUR ASI;SOUR?", .replies = {"ASI"}},
                 {.message = ":CAL:DATA 13,16,0,0,0,0,0", .errors = Err("Not cal mode")},
                 {.message = ":CAL:LOAD", .errors = Err("Not cal mode")},
                 {.message = ":CAL:MODE ON;MODE?", .replies = {"1"}},
                 {.message = ":CAL:DATA 13,16,0,0,0,0,0", .errors = Err("out of range: I Coarse Gain")},
                 {.message = ":CAL:DATA 12,0,0,0,0,0,0", .errors = Err("out of range: Channel number")},
                 {.message = ":CAL:DATA 13,0,256,0,0,0,0", .errors = Err("out of range: I Fine Gain")},
                 {.message = ":CAL:DATA 13,0,0,1024,0,0,0", .errors = Err("out of range: I Offset")},
                 {.message = ":CAL:DATA 13,0,0,0,16,0,0", .errors = Err("out of range: Q Coarse Gain")},
                 {.message = ":CAL:DATA 13,0,0,0,0,-1,0", .errors = Err("out of range: Q Fine Gain")},
                 {.message = ":CAL:DATA 13,0,0,0,0,0,-1024", .errors = Err("out of range: Q Offset")},
                 {.message = ":CAL:DATA 20,3,9,-8,4,10,-12;DATA? 20", .replies = {"20,3,9,-8,4,10,-12"}},
                 {.message = ":CAL:DATA? 63", .errors = Err("out of range: Channel number")},
                 {.message = ":CAL:STOR;LOAD;DATA? 20", .replies = {"20,3,9,-8,4,10,-12"}},
                 {.message = ":CAL:MODE OFF;MODE?", .replies = {"0"}},
                 {.message = ":CAL:STOR", .errors = Err("Not cal mode")},
                 {.message = ":SYST:MODE REC;:CAL:MODE ON", .errors = Err("Invalid command in Record mode")},
             });
}

TEST(OptionCommands, ModulatorAsiFormatIsRefusedWhileItModulates) {
    FpgaFiles files;
    Rig rig(Fitted(orbitrax::OptionBoard::IsdbtModulator, files.path.string()));
    auto s = rig.NewSession();
    orbitrax::analysis::IsdbtInfo info = modtest::BroadcastInfo();
    // The file's broadcast parameters and the stream type have to be in place before ApplyForPlay,
    // which returns 0 on success. The ASSERT stops the test if modulation did not start, because
    // the refusal below would then prove nothing.
    rig.Inst().Modulator().SetFileIsdbtInfo(info);
    rig.Inst().SetPlayStreamType(ts::StreamType::IsdbT);
    ASSERT_EQ(rig.Inst().Modulator().ApplyForPlay(), 0);
    // The previous test shows BYTE being accepted while the modulator is idle. Here it is refused
    // without a detail text, and the format stays PACK.
    RunCases(s, {
                    {.message = ":PLAY:ASI:FORM BYTE", .errors = kExecutionError},
                    {.message = ":PLAY:ASI:FORM?", .replies = {"PACK"}},
                });
    // Ends the modulation before the rig and then the FPGA folder are torn down.
    rig.Inst().Modulator().StopPlaying();
}

TEST(OptionCommands, Smpte310mSet) {
    Rig rig(Fitted(orbitrax::OptionBoard::Smpte310m));
    auto s = rig.NewSession();
    WithOptionVersions(s, rig);
    // The third message leaves the port on ASI with the clock on EXTP, which is the state the next
    // two cases need: the switch back to S310M is refused and the port stays on ASI. The same
    // switch succeeds once the system is in record mode.
    RunCases(s, {
                    // Reported as type 6, then the card's version word, low and high half.
                    {.message = ":SYST:OPT?", .replies = {"6,3,21"}},
                    {.message = ":PLAY:S310M:PORT?;:REC:S310M:PORT?", .replies = {"S310M;S310M"}},
                    {.message = ":PLAY:S310M:PORT ASI;:PLAY:CLOC:SOUR EXTP"},
                    {.message = ":PLAY:S310M:PORT S310M", .errors = Err("Invalid clock source")},
                    {.message = ":PLAY:S310M:PORT?", .replies = {"ASI"}},
                    {.message = ":PLAY:ASI:FORM BYTE;FORM?", .replies = {"BYTE"}},
                    // In Record mode the external clock gives way to the internal one.
                    {.message = ":SYST:MODE REC;:REC:S310M:PORT S310M;PORT?", .replies = {"S310M"}},
                    {.message = ":PLAY:CLOC:SOUR?", .replies = {"INT"}},
                });
}
