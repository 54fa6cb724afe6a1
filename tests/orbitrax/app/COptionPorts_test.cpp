// The option blocks with their cards on the simulated bus: start-up, play and record set-ups, the
// modulator's channel, calibration and errors as the instrument reports them.
#include "orbitrax/app/COptionPorts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hwsim/options/ModulatorBoard.h"
#include "hwsim/options/Smpte310mBoard.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/ResultTexts.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "orbitrax/engine/CCardClockBus.h"
#include "orbitrax/engine/CClockProgrammer.h"
#include "orbitrax/options/ModulatorCard.h"
#include "platform/MessageQueue.h"

namespace {

class QuickClockBus : public orbitrax::CCardClockBus {
public:
    using CCardClockBus::CCardClockBus;
    void WaitMs(int) override {}
};

// A folder with configuration files the modulator card takes.
struct FpgaFolder {
    FpgaFolder() {
        static int serial = 0;
        path = std::filesystem::temp_directory_path() /
               ("optports-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(path);
        for (const char* name : {"U600.bit", "U700.bit"}) {
            std::vector<char> f(30, 'h');
            f.insert(f.end(), {'\xFF', '\xFF', '\xFF', '\xFF', '\xAA', '\x99', '\x55', '\x66'});
            for (int i = 0; i < 40; ++i) f.push_back(static_cast<char>(i));
            std::ofstream(path / name, std::ios::binary).write(f.data(), static_cast<std::streamsize>(f.size()));
        }
    }
    ~FpgaFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

struct Rig {
    explicit Rig(orbitrax::OptionBoard board, std::string modulatorFolder = {})
        : hardware(Config(board, std::move(modulatorFolder))) {
        std::string error;
        EXPECT_EQ(hardware.OpenPorts(error), 0) << error;
        EXPECT_EQ(hardware.OpenCard(), 0);
        inst.SetOptionBoard(hardware.OptionBoard());
        inst.SetUserInterface(&ui);
        inst.SetEngine(&engine);
        inst.SetSleep([](int) {});
        inst.SetMainWindow(&window);
    }
    static CCardHardwareConfig Config(orbitrax::OptionBoard board, std::string folder) {
        CCardHardwareConfig c;
        c.optionBoard = board;
        c.modulatorFolder = std::move(folder);
        return c;
    }
    template <class Board>
    Board& Option() {
        return *static_cast<Board*>(hardware.Bus().Option());
    }
    // The messages posted to the main window so far.
    std::vector<platform::Message> Posted() {
        std::vector<platform::Message> got;
        window.PumpFor(std::chrono::milliseconds(0));
        got.swap(posted);
        return got;
    }

    CCardHardware hardware;
    QuickClockBus bus{hardware.Card()};
    orbitrax::CClockProgrammer clock{bus};
    CInstrument inst;
    ScriptedUserInterface ui;
    CCardInstrumentEngine engine{inst, hardware.Card(), clock};
    std::vector<platform::Message> posted;
    platform::MessageQueue window{[this](const platform::Message& m) -> intptr_t {
        posted.push_back(m);
        return 0;
    }};
};

using Bytes = std::vector<uint8_t>;

}  // namespace

TEST(Smpte310mPort, StartUpOpensTheCardAndThePlayAndRecordSetUpsReachIt) {
    Rig rig(orbitrax::OptionBoard::Smpte310m);
    ASSERT_EQ(rig.hardware.StartOptionPort(rig.inst), 0);
    auto& board = rig.Option<hwsim::Smpte310mBoard>();
    ASSERT_EQ(rig.inst.Smpte310m().SetVsb16(true), 0);

    // Play on the 310M port at 16VSB: each flag that changes the byte strobes, and the set-up ends with
    // 0x14, then 0x15.
    board.ClearByteLog();
    ASSERT_EQ(rig.inst.Smpte310m().ApplyForPlay(), 0);
    EXPECT_EQ(board.ControlByteWrites(), (Bytes{0x10, 0x11, 0x14, 0x15, 0x14, 0x15}));
    EXPECT_EQ(board.Direction(), 2u);
    // The same set-up again still strobes.
    board.ClearByteLog();
    ASSERT_EQ(rig.inst.Smpte310m().ApplyForPlay(), 0);
    EXPECT_EQ(board.ControlByteWrites(), (Bytes{0x14, 0x15}));

    // Record from the 310M port at 8VSB: 0x28, then 0x29 (the input start takes it).
    ASSERT_EQ(rig.inst.Smpte310m().SetVsb16(false), 0);
    board.ClearByteLog();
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
    ASSERT_EQ(rig.inst.Smpte310m().ApplyForRecord(), 0);
    board.ClearByteLog();
    rig.inst.SetRecording(true);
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
    info.current.layers[0] = {.modulation = 3, .codingRate = 2, .interleaving = 1, .segments = 13};
    info.next = info.current;
    rig.inst.Modulator().SetFileIsdbtInfo(info);
    ASSERT_EQ(rig.inst.Modulator().SetChannel(27), 0);

    // Another stream type: only the control bits.
    rig.inst.SetPlayStreamType(ts::StreamType::Arib);
    ASSERT_EQ(rig.inst.Modulator().ApplyForPlay(), 0);
    EXPECT_FALSE(rig.inst.Modulator().Running());

    rig.inst.SetPlayStreamType(ts::StreamType::IsdbT);
    ASSERT_EQ(rig.inst.Modulator().ApplyForPlay(), 0);
    EXPECT_TRUE(rig.inst.Modulator().Running());
    EXPECT_EQ(board.OutputState(), hwsim::ModulatorBoard::Output::On);
    EXPECT_EQ(board.DdsWord(), 0x39BAF287u);  // channel 27
    EXPECT_EQ(board.Register(2172), 1u);      // mode 2
    EXPECT_NE(board.Control() & (1u << 4), 0u);  // ASI packet format
    EXPECT_EQ(rig.inst.Modulator().SetAsiFormat(AsiFormat::Byte), kInstrumentRefused);  // busy
    rig.inst.Modulator().StopPlaying();
    EXPECT_EQ(board.OutputState(), hwsim::ModulatorBoard::Output::Off);
    EXPECT_EQ(rig.inst.Modulator().SetAsiFormat(AsiFormat::Byte), 0);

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
        {.channel = 13, .record = {.iCoarseGain = 16}, .rc = -23998, .text = "DAC I coarse gain, out of range"},
        {.channel = 13, .record = {.iFineGain = 256}, .rc = -23997, .text = "DAC I fine gain, out of range"},
        {.channel = 13, .record = {.iOffset = 1024}, .rc = -23996, .text = "DAC I offset, out of range"},
        {.channel = 13, .record = {.qCoarseGain = -1}, .rc = -23995, .text = "DAC Q coarse gain, out of range"},
        {.channel = 13, .record = {.qFineGain = -1}, .rc = -23994, .text = "DAC Q fine gain, out of range"},
        {.channel = 13, .record = {.qOffset = -1024}, .rc = -23993, .text = "DAC Q offset, out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rig.inst.Modulator().SetCalibration(c.channel, c.record), c.rc);
        EXPECT_STREQ(CHwcIsdbTModulator::CalibrationErrorText(c.rc), c.text);
    }
    const orbitrax::CalRecord good{.iFineGain = 9, .iCoarseGain = 3, .iOffset = -8};
    ASSERT_EQ(rig.inst.Modulator().SetCalibration(50, good), 0);
    ASSERT_EQ(rig.inst.Modulator().StoreCalibration(), 0);
    ASSERT_EQ(rig.inst.Modulator().LoadCalibration(), 0);
    orbitrax::CalRecord back;
    ASSERT_EQ(rig.inst.Modulator().GetCalibration(50, back), 0);
    EXPECT_EQ(back, good);
}
