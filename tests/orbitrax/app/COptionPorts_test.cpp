// The option blocks with their cards on the simulated bus: start-up, play and record set-ups, the
// modulator's channel, calibration and errors as the instrument reports them.
#include "orbitrax/app/COptionPorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "hwsim/options/Ieee1394Board.h"
#include "hwsim/options/ModulatorBoard.h"
#include "hwsim/options/Smpte310mBoard.h"
#include "orbitrax/app/C1394Commands.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/ResultTexts.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "orbitrax/engine/CCardClockBus.h"
#include "orbitrax/engine/CClockProgrammer.h"
#include "orbitrax/options/LinkCard.h"
#include "orbitrax/options/ModulatorCard.h"
#include "platform/MessageQueue.h"

namespace {

// Keeps the real clock bus, with its constructors, and drops its waits, so programming the clock
// on the simulated card costs the tests no time.
class QuickClockBus : public orbitrax::CCardClockBus {
public:
    using CCardClockBus::CCardClockBus;
    void WaitMs(int) override {}
};

// A folder with configuration files the modulator card takes.
struct FpgaFolder {
    // The process id and a running number make the folder's name unique, so test processes running
    // side by side and several folders in one process do not share files.
    FpgaFolder() {
        static int serial = 0;
        path = std::filesystem::temp_directory_path() /
               ("optports-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(path);
        for (const char* name : {"U600.bit", "U700.bit"}) {
            // Both files get the same 78 bytes: 30 filler bytes, a fixed run of eight, and 40
            // bytes counting from 0 to 39.
            std::vector<char> f(30, 'h');
            f.insert(f.end(), {'\xFF', '\xFF', '\xFF', '\xFF', '\xAA', '\x99', '\x55', '\x66'});
            for (int i = 0; i < 40; ++i) f.push_back(static_cast<char>(i));
            std::ofstream(path / name, std::ios::binary)
                .write(f.data(), static_cast<std::streamsize>(f.size()));
        }
    }
    ~FpgaFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Wires an instrument to a simulated card with the chosen option board. The members are built in
// the order they are declared, and that order matters: bus, clock and engine each take references
// to members above them. The option port itself is not started here; each test does that, because
// one of them expects the start to fail.
struct Rig {
    explicit Rig(orbitrax::OptionBoard board, std::string modulatorFolder = {})
        : hardware(Config(board, std::move(modulatorFolder))) {
        std::string error;
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // opening is reported and the test still goes on.
        EXPECT_EQ(hardware.OpenPorts(error), 0) << error;
        EXPECT_EQ(hardware.OpenCard(), 0);
        // The board type is read back from the hardware, so the instrument and the simulated card
        // agree on it.
        inst.SetOptionBoard(hardware.OptionBoard());
        inst.SetUserInterface(&ui);
        inst.SetEngine(&engine);
        inst.SetSleep([](int) {});
        inst.SetMainWindow(&window);
    }
    // Static because it runs in the initialiser list, before the hardware member exists.
    static CCardHardwareConfig Config(orbitrax::OptionBoard board, std::string folder) {
        CCardHardwareConfig c;
        c.optionBoard = board;
        c.modulatorFolder = std::move(folder);
        return c;
    }
    template <class Board>
    Board& Option() {
        // The cast is unchecked: the type named by the caller must match the board given to the
        // constructor, for example hwsim::ModulatorBoard for IsdbtModulator.
        return *static_cast<Board*>(hardware.Bus().Option());
    }
    // The messages posted to the main window so far.
    std::vector<platform::Message> Posted() {
        std::vector<platform::Message> got;
        // Pumping runs the window's handler, which appends to the member list; the swap then
        // empties that list. Each call therefore returns the messages that came since the call
        // before.
        window.PumpFor(std::chrono::milliseconds(0));
        got.swap(posted);
        return got;
    }

    // The main window outlives the hardware, whose option event monitors post to it until they stop.
    std::vector<platform::Message> posted;
    // The handler writes to the list declared above it, so that list has to be built first and
    // destroyed last.
    platform::MessageQueue window{[this](const platform::Message& m) -> intptr_t {
        posted.push_back(m);
        return 0;
    }};
    CCardHardware hardware;
    QuickClockBus bus{hardware.Card()};
    orbitrax::CClockProgrammer clock{bus};
    CInstrument inst;
    ScriptedUserInterface ui;
    CCardInstrumentEngine engine{inst, hardware.Card(), clock};
};

using Bytes = std::vector<uint8_t>;

}  // namespace

TEST(Smpte310mPort, StartUpOpensTheCardAndThePlayAndRecordSetUpsReachIt) {
    Rig rig(orbitrax::OptionBoard::Smpte310m);
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    auto& board = rig.Option<hwsim::Smpte310mBoard>();
    // The control bytes expected below depend on this choice, so it is made before the log is
    // cleared and the set-up applied.
    ASSERT_EQ(rig.inst.Smpte310m().SetVsb16(true), 0);

    // Play on the 310M port at 16VSB: each flag that changes the byte strobes, and the set-up ends with
    // 0x14, then 0x15.
    board.ClearByteLog();
    ASSERT_EQ(rig.inst.Smpte310m().ApplyForPlay(), 0);
    // The writes come in pairs in which bit 0 goes from 0 to 1: 0x10 and 0x11, then 0x14 and 0x15
    // twice. The first pairs come from flags that change, the last one from the end of the set-up.
    EXPECT_EQ(board.ControlByteWrites(), (Bytes{0x10, 0x11, 0x14, 0x15, 0x14, 0x15}));
    EXPECT_EQ(board.Direction(), 2u);
    // The same set-up again still strobes.
    board.ClearByteLog();
    ASSERT_EQ(rig.inst.Smpte310m().ApplyForPlay(), 0);
    EXPECT_EQ(board.ControlByteWrites(), (Bytes{0x14, 0x15}));

    // Record from the 310M port at 8VSB: 0x28, then 0x29 (the input start takes it).
    ASSERT_EQ(rig.inst.Smpte310m().SetVsb16(false), 0);
    board.ClearByteLog();
    // Starting the input applies the record set-up by itself; the test makes no separate call for
    // it. The direction goes from 2 for play to 1 for record.
    ASSERT_EQ(rig.engine.StartInputMonitor(), 0);
    EXPECT_EQ(board.ControlByteWrites().back(), 0x29);
    EXPECT_EQ(board.Direction(), 1u);
    EXPECT_EQ(board.Port(), (hwsim::Smpte310mBoard::PortState{.record = true, .port310m = true}));

    uint32_t hw = 0, code = 0;
    rig.inst.Smpte310m().Versions(hw, code);
    EXPECT_EQ(hw, rig.hardware.Bus().Config().optionHardwareVersion);
    EXPECT_EQ(code, rig.hardware.Bus().Config().optionCodeVersion);
}

TEST(Smpte310mPort, AsiFormatIsRefusedDuringACaptureAndChangesNoByteInRecordMode) {
    Rig rig(orbitrax::OptionBoard::Smpte310m);
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    auto& board = rig.Option<hwsim::Smpte310mBoard>();
    rig.inst.SetRecordMode(true);
    // The record set-up writes control bytes of its own. It runs before the log is cleared, so a
    // byte found at the end could come from nothing but the format change.
    ASSERT_EQ(rig.inst.Smpte310m().ApplyForRecord(), 0);
    board.ClearByteLog();
    rig.inst.SetRecording(true);
    // A refusal has three visible effects: the refused code, an unchanged stored format and one
    // error beep. After the capture ends the same call succeeds.
    EXPECT_EQ(rig.inst.Smpte310m().SetAsiFormat(AsiFormat::Byte), kInstrumentRefused);
    EXPECT_EQ(rig.inst.Smpte310m().Stored().m_asiFormat, AsiFormat::Packet);
    EXPECT_EQ(rig.ui.ErrorBeeps(), 1);
    rig.inst.SetRecording(false);
    EXPECT_EQ(rig.inst.Smpte310m().SetAsiFormat(AsiFormat::Byte), 0);
    EXPECT_EQ(rig.inst.Smpte310m().Stored().m_asiFormat, AsiFormat::Byte);
    EXPECT_TRUE(board.ControlByteWrites().empty());  // bit 1 is only used while playing
}

TEST(HwcIsdbTModulator, AMissingFpgaFolderFailsTheStartUpAndSaysWhichFile) {
    Rig rig(orbitrax::OptionBoard::IsdbtModulator, "/nonexistent/kvr");
    // The start-up reports both files in a single message instead of stopping at the first one it
    // cannot find.
    EXPECT_EQ(rig.hardware.StartOptionPort(rig.inst), -1);
    const auto messages = rig.ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("/nonexistent/kvr/U600.bit"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("/nonexistent/kvr/U700.bit"), std::string::npos) << messages[0];
}

TEST(HwcIsdbTModulator, ChannelsThirteenAndSixtyTwoAreAcceptedAndShownTwelveAndSixtyThreeRefused) {
    FpgaFolder files;
    Rig rig(orbitrax::OptionBoard::IsdbtModulator, files.path.string());
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    // Both ends of the range are inclusive. Each accepted channel posts exactly one message with
    // its number, and the first drain also covers whatever was posted since the rig was built.
    for (int channel : {13, 62}) {
        SCOPED_TRACE(channel);
        ASSERT_EQ(rig.inst.Modulator().SetChannel(channel), 0);
        EXPECT_EQ(rig.inst.Modulator().Channel(), channel);
        const auto posted = rig.Posted();
        ASSERT_EQ(posted.size(), 1u);
        const auto m = orbitrax::ModulatorChannelMessage::From(posted[0]);
        EXPECT_EQ(posted[0].msg, orbitrax::WM_MODULATOR_CHANNEL);
        EXPECT_EQ(m.what, orbitrax::ModulatorChannel::Show);
        EXPECT_EQ(m.value, channel);
    }
    for (int channel : {12, 63}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(rig.inst.Modulator().SetChannel(channel), kInstrumentRefused);
        // 62 is what the loop above left behind. A refused channel neither replaces it nor posts a
        // message to the window.
        EXPECT_EQ(rig.inst.Modulator().Channel(), 62);
        EXPECT_TRUE(rig.Posted().empty());
    }
}

TEST(HwcIsdbTModulator, PlayingAnIsdbTFileTunesAndStartsTheModulatorAndAnUnlockedPllIsReported) {
    FpgaFolder files;
    Rig rig(orbitrax::OptionBoard::IsdbtModulator, files.path.string());
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    auto& board = rig.Option<hwsim::ModulatorBoard>();
    orbitrax::analysis::IsdbtInfo info;
    info.current.mode = 2;
    // One layer takes all 13 segments and the other layers keep their defaults. The next
    // configuration equals the current one, so the stream announces no change.
    info.current.layers[0] = {.modulation = 3, .codingRate = 2, .interleaving = 1, .segments = 13};
    info.next = info.current;
    rig.inst.Modulator().SetFileIsdbtInfo(info);
    // The stream's parameters and the channel are given before playing starts; the register and
    // tuning checks below read what the play set-up makes of them.
    ASSERT_EQ(rig.inst.Modulator().SetChannel(27), 0);

    // Another stream type: only the control bits.
    rig.inst.SetPlayStreamType(ts::StreamType::Arib);
    // Success here does not mean that the modulator runs: for a stream type other than ISDB-T the
    // call returns 0 and leaves it stopped.
    ASSERT_EQ(rig.inst.Modulator().ApplyForPlay(), 0);
    EXPECT_FALSE(rig.inst.Modulator().Running());

    rig.inst.SetPlayStreamType(ts::StreamType::IsdbT);
    ASSERT_EQ(rig.inst.Modulator().ApplyForPlay(), 0);
    EXPECT_TRUE(rig.inst.Modulator().Running());
    EXPECT_EQ(board.OutputState(), hwsim::ModulatorBoard::Output::On);
    EXPECT_EQ(board.DdsWord(), 0x39BAF287u);                                            // channel 27
    EXPECT_EQ(board.Register(2172), 1u);                                                // mode 2
    EXPECT_NE(board.Control() & (1u << 4), 0u);                                         // ASI packet format
    EXPECT_EQ(rig.inst.Modulator().SetAsiFormat(AsiFormat::Byte), kInstrumentRefused);  // busy
    // Stopping switches the output off and ends the busy state, so the format change refused one
    // step earlier is now accepted.
    rig.inst.Modulator().StopPlaying();
    EXPECT_EQ(board.OutputState(), hwsim::ModulatorBoard::Output::Off);
    EXPECT_EQ(rig.inst.Modulator().SetAsiFormat(AsiFormat::Byte), 0);

    // With the reference unlocked the set-up returns its own error code and does not leave the
    // modulator marked as running. The same code then gives the text for the user.
    board.SetReferenceLocked(false);
    const int rc = rig.inst.Modulator().ApplyForPlay();
    EXPECT_EQ(rc, CHwcIsdbTModulator::kUnlockedDigitalPll);
    EXPECT_EQ(EngineResultMessage(rc, true, nullptr), "Unlocked Digital PLL");
    EXPECT_FALSE(rig.inst.Modulator().Running());
}

TEST(HwcIsdbTModulator, RecordSetUpTakesTheCardsInputAndItsClock) {
    FpgaFolder files;
    Rig rig(orbitrax::OptionBoard::IsdbtModulator, files.path.string());
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    auto& board = rig.Option<hwsim::ModulatorBoard>();
    rig.inst.SetRecordMode(true);
    ASSERT_EQ(rig.engine.StartInputMonitor(), 0);
    // The mask 0x60 covers bits 5 and 6. The record set-up raises both, and ending the recording
    // must clear both again.
    EXPECT_EQ(board.Control() & 0x60u, 0x60u);
    rig.inst.Modulator().EndRecording();
    EXPECT_EQ(board.Control() & 0x60u, 0u);
}

TEST(HwcIsdbTModulator, CalibrationErrorsHaveTheirCodesAndTexts) {
    FpgaFolder files;
    Rig rig(orbitrax::OptionBoard::IsdbtModulator, files.path.string());
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    struct Case {
        int channel;
        orbitrax::CalRecord record;
        int rc;
        const char* text;
    };
    const Case cases[] = {
        {.channel = 12, .record = {}, .rc = -23999, .text = "Channel Number, out of range"},
        {.channel = 13,
         .record = {.iCoarseGain = 16},
         .rc = -23998,
         .text = "DAC I coarse gain, out of range"},
        {.channel = 13, .record = {.iFineGain = 256}, .rc = -23997, .text = "DAC I fine gain, out of range"},
        {.channel = 13, .record = {.iOffset = 1024}, .rc = -23996, .text = "DAC I offset, out of range"},
        {.channel = 13,
         .record = {.qCoarseGain = -1},
         .rc = -23995,
         .text = "DAC Q coarse gain, out of range"},
        {.channel = 13, .record = {.qFineGain = -1}, .rc = -23994, .text = "DAC Q fine gain, out of range"},
        {.channel = 13, .record = {.qOffset = -1024}, .rc = -23993, .text = "DAC Q offset, out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rig.inst.Modulator().SetCalibration(c.channel, c.record), c.rc);
        EXPECT_STREQ(CHwcIsdbTModulator::CalibrationErrorText(c.rc), c.text);
    }
    // The Q fields are not named and keep their defaults; the comparison at the end covers them as
    // well. The negative offset shows that the sign survives storing and loading.
    const orbitrax::CalRecord good{.iFineGain = 9, .iCoarseGain = 3, .iOffset = -8};
    ASSERT_EQ(rig.inst.Modulator().SetCalibration(50, good), 0);
    ASSERT_EQ(rig.inst.Modulator().StoreCalibration(), 0);
    ASSERT_EQ(rig.inst.Modulator().LoadCalibration(), 0);
    orbitrax::CalRecord back;
    ASSERT_EQ(rig.inst.Modulator().GetCalibration(50, back), 0);
    EXPECT_EQ(back, good);
}

// ---- IEEE 1394 ----

namespace {
// Catalogue indices (the dialogs' and the remote side's 0-based choices) of the default bus.
constexpr int kDeckIndex = 0, kTunerIndex = 2;

// Polls because the card's events arrive from another thread. It gives up after 2000 waits of at
// least 1 ms, about two seconds or more. The condition is called once more for the result, so it
// must still hold when it is asked again after a success.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}
}  // namespace

TEST(Ieee1394Port, StartUpOpensTheCardInTheStoredModeAndEachBusResetReachesTheMainWindow) {
    Rig rig(orbitrax::OptionBoard::Ieee1394);
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    orbitrax::LinkCard* card = rig.inst.Ieee1394().Card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Mode(), orbitrax::LinkCard::kPointToPointMode);
    int rc = -1;
    const auto nodes = rig.inst.Ieee1394().Catalog(rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[kDeckIndex].vendor + " " + nodes[kDeckIndex].model, "Kurobe DHR-1000 D-VHS");
    orbitrax::NodeCatalogEntry own;
    ASSERT_EQ(rig.inst.Ieee1394().OwnNode(own), 0);
    EXPECT_EQ(own.vendor, "Velmora");

    // From here on the option board's events are posted to the rig's window. The drain that
    // follows discards what is already waiting, so the search below starts from an empty queue.
    ASSERT_EQ(rig.hardware.StartEventMonitor(rig.window), 0);
    rig.Posted();
    ASSERT_EQ(rig.inst.Ieee1394().BusReset(), 0);
    std::vector<platform::Message> got;
    ASSERT_TRUE(Eventually([&] {
        // Messages are gathered across the polls, since each call to Posted empties the queue.
        // This also keeps the condition true when Eventually asks for it a second time.
        for (const auto& m : rig.Posted()) got.push_back(m);
        return std::any_of(got.begin(), got.end(), [](const platform::Message& m) {
            return m.msg == orbitrax::WM_ENGINE_ERROR && m.wParam == 8;
        });
    }));
    // The array has more room than this board needs: the call returns 2 and fills the first two
    // entries. A version word of 0x00150003 splits into 3 and 0x15.
    int values[5] = {};
    EXPECT_EQ(rig.hardware.OptionVersions(values), 2);
    EXPECT_EQ(values[0], 3);     // the card's version word: hardware in the low 16 bits
    EXPECT_EQ(values[1], 0x15);  // code in the high 16 bits
}

TEST(Ieee1394Port, AConnectionWithoutItsNodesIsMinus24000AndCardCodesAreNMinus25000WithTheirTexts) {
    Rig rig(orbitrax::OptionBoard::Ieee1394);
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    CIeee1394Port& port = rig.inst.Ieee1394();
    struct Case {
        const char* name;
        Ieee1394Mode mode;
        int source, dest;
        int rc;
        const char* text;
    };
    // An index of -1 means that no node is chosen. The missing choice has the fixed code -24000,
    // while a card code n is returned as n - 25000: 7 becomes -24993 and 4 becomes -24996. The
    // default bus has three nodes, 0 to 2, so index 5 lies past the end.
    const Case cases[] = {
        {.name = "no node",
         .mode = Ieee1394Mode::PointToPoint,
         .source = -1,
         .dest = -1,
         .rc = -24000,
         .text = "Please select a 1394 node."},
        {.name = "probe without a destination",
         .mode = Ieee1394Mode::Probe,
         .source = kTunerIndex,
         .dest = -1,
         .rc = -24000,
         .text = "Please select a 1394 node."},
        {.name = "no stream between the nodes",
         .mode = Ieee1394Mode::Probe,
         .source = kTunerIndex,
         .dest = kDeckIndex,
         .rc = -24993,
         .text = "No data stream between selected nodes"},
        {.name = "a node past the end",
         .mode = Ieee1394Mode::PointToPoint,
         .source = 5,
         .dest = -1,
         .rc = -24996,
         .text = "Cannot connect to 1394 node : #4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one port, so each sets its mode and both nodes again and inherits
        // nothing from the case before.
        ASSERT_EQ(port.SetMode(c.mode), 0);
        port.SelectNodes(c.source, c.dest);
        EXPECT_EQ(port.Connect(), c.rc);
        EXPECT_FALSE(port.Connected());
        EXPECT_EQ(Ieee1394ConnectText(c.rc), c.text);
    }
}

TEST(Ieee1394Port, PlayModeTalksToTheChosenNodeRecordModeListensAndPlayModeDropsAProbe) {
    Rig rig(orbitrax::OptionBoard::Ieee1394);
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    CIeee1394Port& port = rig.inst.Ieee1394();
    auto& board = rig.Option<hwsim::Ieee1394Board>();
    // Point-to-point mode needs just the first node. The instrument's mode decides the direction:
    // in Play mode the card talks to that node, in Record mode it listens to it.
    port.SelectNodes(kDeckIndex, -1);
    ASSERT_EQ(port.Connect(), 0);
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(port.Card()->ConnectionState(), orbitrax::LinkCard::Connection::Talking);
    EXPECT_TRUE(board.Transmitting());
    // The shift is done before the mask, which leaves bits 24 to 29 of the input plug register:
    // the count of point-to-point connections. One connection gives 1.
    EXPECT_EQ(board.Device(0)->Ipcr(0) >> 24 & 0x3F, 1u);
    ASSERT_EQ(port.Disconnect(), 0);
    EXPECT_FALSE(board.Transmitting());

    // Record mode, the option input on its 1394 port: listening to the tuner.
    rig.inst.SetRecordMode(true);
    // Selects the board's 1394 port instead of its SPI input; the simulated board confirms it
    // below through RecordsFrom1394.
    ASSERT_EQ(rig.inst.SetRecordFromSpi(false), 0);
    port.SelectNodes(kTunerIndex, -1);
    ASSERT_EQ(port.Connect(), 0);
    EXPECT_EQ(port.Card()->ConnectionState(), orbitrax::LinkCard::Connection::Listening);
    EXPECT_TRUE(board.RecordsFrom1394());
    ASSERT_EQ(port.Disconnect(), 0);

    // A probe (the tuner sends to the deck) is dropped when Play mode comes back. The mode's bus reset
    // ends every connection: the tuner's to the deck is made after it.
    ASSERT_EQ(port.SetMode(Ieee1394Mode::Probe), 0);
    // Both plug registers are written as 0x81290000: bit 31 marks the plug as online, the count in
    // bits 24 to 29 is 1, and bits 16 to 21 hold channel 41 (0x29). The probe finds its stream by
    // the channel the two plugs share.
    board.Device(2)->SetOpcr(0, 0x81000000u | (41u << 16));
    board.Device(0)->SetIpcr(0, 0x81000000u | (41u << 16));
    port.SelectNodes(kTunerIndex, kDeckIndex);
    ASSERT_EQ(port.Connect(), 0);
    EXPECT_TRUE(board.Receiving());
    EXPECT_EQ(board.ReceiveChannel(), 41);
    // The instrument leaves Record mode first, then the port is told. The connection and the
    // board's receiving are checked after both steps.
    rig.inst.SetRecordMode(false);
    port.EnterPlayMode();
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(board.Receiving());
}

TEST(Ieee1394Port, ABusResetEndsTheConnectionsBeforeItAndNotOneMadeAfterIt) {
    Rig rig(orbitrax::OptionBoard::Ieee1394);
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    CIeee1394Port& port = rig.inst.Ieee1394();
    using Effect = CIeee1394Port::BusResetEffect;
    EXPECT_EQ(port.BusResetSeen(), Effect::NoConnection);
    port.SelectNodes(kDeckIndex, -1);
    ASSERT_EQ(port.Connect(), 0);
    // A device plugged in: the reset ends the connection on the card.
    rig.Option<hwsim::Ieee1394Board>().AddDevice(
        {.vendor = "Halden", .model = "HV-20", .vendorId = 0x001122, .guidLow = 7});
    // The reset takes effect on another thread. Without this wait the port could be asked while
    // the card still held the old connection.
    ASSERT_TRUE(
        Eventually([&] { return port.Card()->ConnectionState() == orbitrax::LinkCard::Connection::None; }));
    EXPECT_EQ(port.BusResetSeen(), Effect::Ended);
    // Connected again before the main window took the event: the event leaves it.
    ASSERT_EQ(port.Connect(), 0);
    // The event carries no link to the connection it ended, so the answer depends on the state at
    // the moment it is handled: a connection made in the meantime counts as still connected.
    EXPECT_EQ(port.BusResetSeen(), Effect::StillConnected);
}

TEST(Ieee1394Port, TheConnectionButtonTogglesAndBusResetFailsWithItsText) {
    Rig rig(orbitrax::OptionBoard::Ieee1394);
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    C1394Commands commands(rig.inst, rig.ui);
    // Without a chosen node the toggle fails like a direct connect, with -24000, and also shows
    // the text to the user.
    EXPECT_EQ(commands.ToggleConnection(), -24000);
    EXPECT_EQ(rig.ui.Messages().back(), "Please select a 1394 node.");
    rig.inst.Ieee1394().SelectNodes(kDeckIndex, -1);
    EXPECT_EQ(commands.ToggleConnection(), 0);
    EXPECT_TRUE(rig.inst.Ieee1394().Connected());
    // A capture running: the button only beeps.
    rig.inst.SetRecording(true);
    // Remembers the count, because the check is for one more beep and not for a total. The refusal
    // leaves the connection as it was.
    const int beeps = rig.ui.ErrorBeeps();
    EXPECT_EQ(commands.ToggleConnection(), kInstrumentRefused);
    EXPECT_EQ(rig.ui.ErrorBeeps(), beeps + 1);
    EXPECT_TRUE(rig.inst.Ieee1394().Connected());
    rig.inst.SetRecording(false);
    EXPECT_EQ(commands.ToggleConnection(), 0);
    EXPECT_FALSE(rig.inst.Ieee1394().Connected());
    EXPECT_EQ(commands.BusReset(), 0);

    // Closing the card makes the next bus reset fail. The number of messages is taken first, so
    // the check shows that the failure adds exactly one text.
    rig.hardware.CloseCard();
    const std::size_t shown = rig.ui.Messages().size();
    EXPECT_LT(commands.BusReset(), 0);
    ASSERT_EQ(rig.ui.Messages().size(), shown + 1);
    EXPECT_EQ(rig.ui.Messages().back(), "Cannot reset");
}
