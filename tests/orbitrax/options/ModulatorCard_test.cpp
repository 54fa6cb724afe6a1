/*
 * Runs the modulator card object against a simulated board and checks what ends up in the board's
 * registers, synthesizer log, DAC, EEPROM and output switch. Each test builds its own
 * SimModulator, with a private folder of FPGA files, and must open the card before tuning,
 * calibrating or starting it. Control then goes from the card through the driver to the board, and
 * the assertions read the board directly and not the card's own account of itself. The later tests
 * go the other way: the board raises a status or delivers a packet, and the test waits for named
 * events, monitor messages or register changes that arrive asynchronously.
 */
#include "orbitrax/options/ModulatorCard.h"

#include <gtest/gtest.h>

#include <mutex>

#include "ModulatorSimFixture.h"
#include "orbitrax/options/ModulatorEventMonitor.h"

using namespace orbitrax;
using hwsim::ModulatorBoard;
using modtest::BitFile;
using modtest::SimModulator;

TEST(ModulatorCard, OpenLoadsBothFpgasFromTheFolderAndTunesChannel13) {
    SimModulator s;
    ASSERT_EQ(s.card->Open(), 0) << s.card->LastError();
    EXPECT_TRUE(s.Board().Configured(ModulatorBoard::Fpga::Coder));
    EXPECT_TRUE(s.Board().Configured(ModulatorBoard::Fpga::Framer));
    // The card got everything after the header and the sync word, then the twenty closing zeros.
    const std::vector<uint8_t> file = BitFile();
    // The fixture wrote U600.bit from this same default BitFile(), whose last 64 bytes are its
    // data. The 40 header bytes, the four 0xFF and the four sync bytes must not show up in what
    // the card received.
    std::vector<uint8_t> expect(file.end() - 64, file.end());
    expect.insert(expect.end(), 20, 0);
    EXPECT_EQ(s.Board().ConfigurationBytes(ModulatorBoard::Fpga::Coder), expect);
    EXPECT_EQ(s.card->Channel(), 13);
    // Only the bits in 0xC4 are compared, because the channel test reads the band from them: 0x04
    // for channel 13 and 0x00 for channels 38 and 62.
    EXPECT_EQ(s.Board().Register(1028) & 0xC4, 0x04u);
    EXPECT_EQ(s.Board().DdsWord(), 0x3E19999Au);
    EXPECT_EQ(s.Board().OutputState(), ModulatorBoard::Output::Off);
    // Versions: register 1044's nibble, the control word's top byte, 1040, coder, framer.
    const auto v = s.card->ReadVersions();
    EXPECT_EQ(v, (std::array<uint8_t, 5>{3, 0x15, ModulatorBoard::kVersion1040, ModulatorBoard::kCoderVersion,
                                         ModulatorBoard::kFramerVersion}));
}

// Code 10 goes with the coder file U600.bit and 11 with the framer file U700.bit. LastError() has
// to carry the reason as well, since a missing file and an unusable one give the same number.
TEST(ModulatorCard, ABadOrMissingFpgaFileIsRefusedWithItsCodeAndAReason) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<uint8_t> bytes;  // empty: the file is removed
        int code;
        const char* reason;
    };
    const Case cases[] = {
        {.name = "coder file missing", .file = "U600.bit", .bytes = {}, .code = 10, .reason = "cannot open"},
        {.name = "header past byte 100", .file = "U600.bit", .bytes = BitFile(100), .code = 10,
         .reason = "no configuration data"},
        {.name = "no sync word", .file = "U700.bit", .bytes = BitFile(40, false), .code = 11,
         .reason = "did not take"},
        {.name = "framer file missing", .file = "U700.bit", .bytes = {}, .code = 11, .reason = "U700.bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulator for each case brings a new folder with two good files, so a file removed
        // or spoiled in one case cannot affect the next.
        SimModulator s;
        if (c.bytes.empty())
            std::filesystem::remove(s.folder / c.file);
        else
            s.WriteFile(c.file, c.bytes);
        EXPECT_EQ(s.card->Open(), c.code);
        EXPECT_NE(s.card->LastError().find(c.reason), std::string::npos) << s.card->LastError();
    }
    // The header rule's edge: four 0xFF that end at byte 101 are still found.
    SimModulator edge;
    // With a 96-byte header the 0xFF run takes offsets 96 to 99 and is found; the table's 100-byte
    // header moves it to offsets 100 to 103, where it is refused.
    edge.WriteFile("U600.bit", BitFile(96));
    EXPECT_EQ(edge.card->Open(), 0);
    SimModulator both;
    std::filesystem::remove_all(both.folder);
    // The two codes are combined bit by bit: 1010 | 1011 = 1011, so with both files missing Open
    // returns 11, the same number as for the framer alone.
    EXPECT_EQ(both.card->Open(), 10 | 11);
}

TEST(ModulatorCard, OpenRefusesAnotherBoardAndAMissingCard) {
    SimModulator other(7);
    EXPECT_EQ(other.card->Open(), -1);
    SimModulator none(0);
    EXPECT_EQ(none.card->Open(), -1);  // the start-up found no modulator
}

TEST(ModulatorCard, ChannelsOutsideThirteenToSixtyTwoAreRefusedAndTheTunedOneStays) {
    SimModulator s;
    ASSERT_EQ(s.card->Open(), 0);
    struct Case {
        int channel;
        int rc;
        uint32_t band;
        uint32_t dds;
        int a, b;
    };
    // The order matters. Channel 13 is the last one accepted, so the two refused rows after it
    // expect its band, its DDS word and a Channel() of 13.
    const Case cases[] = {
        {.channel = 62, .rc = 0, .band = 0x00, .dds = 0x39892492, .a = 1, .b = 13},
        {.channel = 38, .rc = 0, .band = 0x00, .dds = 0x3A6B6DB7, .a = 4, .b = 10},
        {.channel = 13, .rc = 0, .band = 0x04, .dds = 0x3E19999A, .a = 4, .b = 7},
        {.channel = 12, .rc = 1, .band = 0x04, .dds = 0x3E19999A, .a = 4, .b = 7},
        {.channel = 63, .rc = 1, .band = 0x04, .dds = 0x3E19999A, .a = 4, .b = 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // Emptying the log first means that the words read below come from this SetChannel alone,
        // not from Open's tuning or an earlier row.
        s.Board().ClearSynthLog();
        EXPECT_EQ(s.card->SetChannel(c.channel), c.rc);
        EXPECT_EQ(s.card->Channel(), c.rc == 0 ? c.channel : 13);
        EXPECT_EQ(s.Board().Register(1028) & 0xC4, c.band);
        // A refused channel must be turned away before anything is sent: a single synthesizer word
        // here would mean that the tuned channel had been disturbed.
        if (c.rc != 0) {
            EXPECT_TRUE(s.Board().SynthWords().empty());
            continue;
        }
        EXPECT_EQ(s.Board().DdsWord(), c.dds);
        // PLL 1 gets F + 6, F + 2, F + 3, R x 4, B x 256 + A x 4 + 1, with F = 16 for band value 8.
        std::vector<ModulatorBoard::SynthWord> pll;
        for (const auto& w : s.Board().SynthWords())
            if (w.device == ModulatorBoard::Synth::Pll1) pll.push_back(w);
        // This has to stop the test on a wrong count, because the loop below indexes five entries.
        ASSERT_EQ(pll.size(), 5u);
        // The last word for channel 62 is 13 x 256 + 1 x 4 + 1 = 3333, and for channel 13 it is 7
        // x 256 + 4 x 4 + 1 = 1809. The first four words are the same for every channel in the
        // table.
        const uint64_t expect[5] = {22, 18, 19, 4, uint64_t(c.b) * 256 + uint64_t(c.a) * 4 + 1};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(pll[i].bits, 24);
            EXPECT_EQ(pll[i].value, expect[i]);
        }
    }
}

TEST(ModulatorCard, CalibrationGoesToTheDacAndToTheEepromAndComesBackAfterARestart) {
    SimModulator s;
    ASSERT_EQ(s.card->Open(), 0);
    // A card from the factory has an erased EEPROM: the checksum fails and the defaults stand.
    CalRecord r;
    ASSERT_EQ(s.card->GetCalibration(20, r), 0);
    EXPECT_EQ(r, CalRecord{});
    // Open returned 0 on this same EEPROM, so a bad checksum does not keep the card from opening;
    // only an explicit load reports it.
    EXPECT_EQ(s.card->LoadCalibration(), kNvramChecksumError);

    const CalRecord set{.iFineGain = 200, .iCoarseGain = 7, .iOffset = -1023, .qFineGain = 1, .qCoarseGain = 0,
                        .qOffset = 514};
    // The card is still tuned to channel 13, yet the values for channel 20 reach the DAC at once.
    // Nothing goes to the EEPROM until StoreCalibration.
    ASSERT_EQ(s.card->SetCalibration(20, set), 0);
    // DAC registers 5 to 12: fine, coarse, |offset| / 4, |offset| mod 4 with bit 7 for a positive offset.
    const auto dac = s.Board().DacRegisters();
    EXPECT_EQ(std::vector<uint8_t>(dac.begin() + 5, dac.begin() + 13),
              (std::vector<uint8_t>{200, 7, 255, 3, 1, 0, 128, 0x82}));
    ASSERT_EQ(s.card->StoreCalibration(), 0);
    const auto nvram = s.Board().Nvram();
    uint16_t sum = 0;
    // The sum wraps at 65536, and the checksum word is chosen so that the whole image adds up to 0
    // in 16 bits.
    for (uint16_t w : nvram) sum = static_cast<uint16_t>(sum + w);
    EXPECT_EQ(sum, 0);
    // A channel has four words starting at 4 x (channel - 1), so channel 20 starts at word 76.
    // Fine and coarse gain share the first, 200 x 256 + 7 = 51207, and the offset follows in two's
    // complement, -1023 being 0xFC01.
    EXPECT_EQ(nvram[4 * 19], 200 * 256 + 7);
    EXPECT_EQ(static_cast<int16_t>(nvram[4 * 19 + 1]), -1023);

    // The program starts again: the new card object reads the table back at its open.
    s.card.reset();
    s.card = s.MakeCard();
    ASSERT_EQ(s.card->Open(), 0);
    ASSERT_EQ(s.card->GetCalibration(20, r), 0);
    EXPECT_EQ(r, set);
    // The neighbouring channel still has the defaults, which shows that storing one record did not
    // spill into the next.
    ASSERT_EQ(s.card->GetCalibration(21, r), 0);
    EXPECT_EQ(r, CalRecord{});

    // A corrupted image loads as the defaults.
    auto bad = s.Board().Nvram();
    // One flipped bit changes the sum by 1, so it can no longer be 0. The word lies in the first
    // record, far from channel 20, but the load still puts channel 20 back to its defaults: the
    // table is taken whole or not at all.
    bad[3] ^= 1;
    s.Board().SetNvram(bad);
    EXPECT_EQ(s.card->LoadCalibration(), kNvramChecksumError);
    ASSERT_EQ(s.card->GetCalibration(20, r), 0);
    EXPECT_EQ(r, CalRecord{});
}

// A bad channel returns 1 and a bad value 2. Each record below names one field and leaves the
// others at their valid defaults, so the refusal can only come from that field: coarse gain ends
// at 15 and offsets at 1023.
TEST(ModulatorCard, CalibrationRefusesABadChannelOrValue) {
    SimModulator s;
    ASSERT_EQ(s.card->Open(), 0);
    EXPECT_EQ(s.card->SetCalibration(12, CalRecord{}), 1);
    EXPECT_EQ(s.card->SetCalibration(13, CalRecord{.iCoarseGain = 16}), 2);
    EXPECT_EQ(s.card->SetCalibration(13, CalRecord{.qOffset = 1024}), 2);
    CalRecord r;
    EXPECT_EQ(s.card->GetCalibration(63, r), 1);
}

TEST(ModulatorCard, StartProgramsTheConfigurationAndTurnsTheOutputOn) {
    SimModulator s;
    ASSERT_EQ(s.card->Open(), 0);
    analysis::IsdbtInfo info = modtest::BroadcastInfo();
    info.current.layers[0].modulation = 0;  // DQPSK goes as QPSK
    info.current.layers[1].segments = 13;
    info.emergencyAlarm = 1;
    info.next = info.current;  // the registers keep the next configuration, written last
    s.card->CopyParameters(info);
    ASSERT_EQ(s.card->Start(), 0);
    EXPECT_TRUE(s.card->Running());
    EXPECT_EQ(s.Board().OutputState(), ModulatorBoard::Output::On);
    EXPECT_EQ(s.Board().Register(4), 0xAAu);
    EXPECT_EQ(s.Board().Register(24), 142u);
    EXPECT_EQ(s.Board().Register(2172), 2u);      // mode 3
    EXPECT_EQ(s.Board().Register(3080), 2u + 4u);  // mode 3, guard 1/8
    EXPECT_EQ(s.Board().Register(3136), 1u);
    // These registers hold segments x 4 + modulation, here 1 x 4 + 1 = 5 and below 13 x 4 + 3 =
    // 55.
    EXPECT_EQ(s.Board().Register(2072), 1u * 4 + 1);   // 1 segment, QPSK for DQPSK
    EXPECT_EQ(s.Board().Register(2076), 13u * 4 + 3);  // 13 segments, 64QAM
    // Layer B: V = 13 x 3 x 4 x 18 x 204 - 2244 = 570,588.
    const uint32_t v = 570588;
    EXPECT_EQ(s.Board().Register(2112), v & 0xFF);
    EXPECT_EQ(s.Board().Register(2116), (v >> 8) & 0xFF);
    EXPECT_EQ(s.Board().Register(2120), (v >> 16) & 0xFF);
    EXPECT_EQ(s.Board().Register(2156), (v / 12) & 0xFF);
    EXPECT_EQ(s.Board().Register(2160), (v / 3072) & 0xFF);
    EXPECT_EQ(s.Board().Register(2144), 1u);  // guard 1/8

    s.card->Stop();
    EXPECT_FALSE(s.card->Running());
    EXPECT_EQ(s.Board().OutputState(), ModulatorBoard::Output::Off);
    EXPECT_EQ(s.Board().Register(4), 0u);
}

TEST(ModulatorCard, AStartWithoutDigitalPllLockFailsWithTwelveAndLeavesTheOutputOff) {
    SimModulator s;
    ASSERT_EQ(s.card->Open(), 0);
    // The reference is lost only after a good Open, so the failure belongs to Start. It must leave
    // the same state as Stop: output off and register 4 at 0.
    s.Board().SetReferenceLocked(false);
    s.card->CopyParameters(modtest::BroadcastInfo());
    EXPECT_EQ(s.card->Start(), ModulatorCard::kUnlocked);
    EXPECT_FALSE(s.card->Running());
    EXPECT_EQ(s.Board().OutputState(), ModulatorBoard::Output::Off);
    EXPECT_EQ(s.Board().Register(4), 0u);
}

TEST(ModulatorCard, CalibrationSignalAndModeSwitchTheOutput) {
    SimModulator s;
    ASSERT_EQ(s.card->Open(), 0);
    s.card->CalibrationSignal(true);
    EXPECT_EQ(s.Board().OutputState(), ModulatorBoard::Output::CalibrationSignal);
    s.card->CalibrationSignal(false);
    EXPECT_EQ(s.Board().OutputState(), ModulatorBoard::Output::Off);
    s.card->CalibrationModeOff();
    EXPECT_EQ(s.Board().OutputState(), ModulatorBoard::Output::Off);
    EXPECT_EQ(s.Board().Register(3084), 1u);
}

namespace {
// The monitor's messages, as the main window would get them.
struct Window {
    std::mutex lock;
    std::condition_variable cv;
    std::vector<intptr_t> values;
    void Send(EngineEventMessage m) {
        // A fatal assertion in a void helper only returns from that helper: the test is marked as
        // failed but runs on, and the message is not recorded.
        ASSERT_EQ(m.event, EngineEvent::Modulator);
        std::lock_guard<std::mutex> g(lock);
        values.push_back(m.value);
        cv.notify_all();
    }
    bool WaitFor(intptr_t value) {
        std::unique_lock<std::mutex> g(lock);
        return cv.wait_for(g, std::chrono::seconds(5), [&] {
            return std::find(values.begin(), values.end(), value) != values.end();
        });
    }
};
}  // namespace

TEST(ModulatorCard, LockAndFifoInterruptsReachTheMainWindowThroughTheMonitor) {
    SimModulator s;
    ASSERT_EQ(s.card->Open(), 0);
    s.card->CopyParameters(modtest::BroadcastInfo());
    ASSERT_EQ(s.card->Start(), 0);
    Window window;
    // The callback refers to window, so window is declared first and is destroyed after the
    // monitor.
    ModulatorEventMonitor monitor(*s.card, [&](EngineEventMessage m) { window.Send(m); }, 20);
    ASSERT_EQ(monitor.Start(), 0);
    EXPECT_TRUE(window.WaitFor(11));  // the first poll finds the lock

    s.Board().SetReferenceLocked(false);
    EXPECT_TRUE(window.WaitFor(4));
    {
        std::unique_lock<std::mutex> g(window.lock);
        // The list still holds the 11 from the first poll. Without clearing it, the wait for the
        // second lock would succeed at once and prove nothing.
        window.values.clear();
    }
    s.Board().SetReferenceLocked(true);
    EXPECT_TRUE(window.WaitFor(11));

    // A coder FIFO fault stops the output and is reported as value 5.
    s.Board().RaiseCoderStatus(1);
    EXPECT_TRUE(window.WaitFor(5));
    // Nothing waits between the message and these checks, so the card has to be stopped before
    // value 5 is sent.
    EXPECT_FALSE(s.card->Running());
    EXPECT_EQ(s.Board().OutputState(), ModulatorBoard::Output::Off);
    monitor.Stop();
}

TEST(ModulatorCard, CoderFaultsSetTheirEventsInOrderOfPrecedence) {
    struct Case {
        uint32_t status;
        const char* event;
    };
    // The status values are nested bit sets, 111, 011 and 001, and the highest set bit picks the
    // event: sync loss before DLL unlock before FIFO.
    const Case cases[] = {
        {.status = 7, .event = "KvrTsSyncLoss"},
        {.status = 3, .event = "KvrDllU600Unlock"},
        {.status = 1, .event = "KvrFifoEmptyFull"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        SimModulator s;
        ASSERT_EQ(s.card->Open(), 0);
        s.card->CopyParameters(modtest::BroadcastInfo());
        ASSERT_EQ(s.card->Start(), 0);
        auto event = platform::Event::Open(c.event);
        ASSERT_NE(event, nullptr);
        s.Board().RaiseCoderStatus(c.status);
        EXPECT_TRUE(event->Wait(5000));
        // The DLL reset follows bit 1 and not the chosen event: status 7 reports sync loss but
        // still counts one reset, while status 1 counts none.
        EXPECT_EQ(s.Board().DllResets(ModulatorBoard::Fpga::Coder), (c.status & 2) ? 1 : 0);
    }
}

TEST(ModulatorCard, AModeChangeReprogramsTheCardFromTheNewIipWithoutTouchingTheChannel) {
    SimModulator s;
    ASSERT_EQ(s.card->Open(), 0);
    ASSERT_EQ(s.card->SetChannel(40), 0);
    s.card->CopyParameters(modtest::BroadcastInfo());
    ASSERT_EQ(s.card->Start(), 0);
    ASSERT_EQ(s.Board().Register(2172), 2u);
    s.Board().ClearSynthLog();
    // An IIP that switches to mode 2, guard 1/16 (bits 24-27 of the 20 bytes from the packet pointer).
    std::array<uint8_t, 16> iip{};
    // This comes to 0x99: mode 2 and guard value 1 are packed twice, once in the upper four bits
    // and once in the lower four.
    iip[3] = static_cast<uint8_t>((2 << 6) | (1 << 4) | (2 << 2) | 1);
    const uint64_t before = s.Board().InterruptsRaised();
    s.Board().DeliverIip(iip);
    ASSERT_GT(s.Board().InterruptsRaised(), before);
    // Polls for at most 500 x 10 ms = 5 seconds, because the card reacts to the interrupt on its
    // own time. Running out is not a failure here; the check that follows decides.
    for (int i = 0; i < 500 && s.Board().Register(2172) != 1u; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(s.Board().Register(2172), 1u);
    EXPECT_EQ(s.Board().Register(3080), 1u + 8u);
    EXPECT_EQ(s.Board().Register(8), 2u);
    // The log was cleared after channel 40 was tuned, so it stays empty only if the reprogramming
    // sends nothing to the synthesizers.
    EXPECT_TRUE(s.Board().SynthWords().empty());
    EXPECT_EQ(s.card->Channel(), 40);
}
