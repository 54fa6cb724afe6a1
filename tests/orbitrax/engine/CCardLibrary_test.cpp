/*
 * Runs the card library against a simulated PCI bus and checks it from three sides: the return
 * code, the log line, and what the simulated boards recorded. Boards and driver faults go into a
 * bus configuration before the fixture is built, because opening the card is what finds them. A
 * test then opens the card, calls the library, and reads the effect back through a register or
 * straight from the board model. Named events created during the open are looked up by name
 * afterwards, so those lookups have to follow a successful open.
 */
#include "orbitrax/engine/CCardLibrary.h"

#include <gtest/gtest.h>

#include "SimCardFixture.h"

using namespace orbitrax;
using cardtest::SimCard;
using hwsim::DriverFault;

namespace {

// Reads through the library, so the card must be open. The check is EXPECT because gtest's ASSERT
// macros need a function returning void; a failed read is therefore reported while the caller
// carries on with whatever is in v.
uint32_t Reg(SimCard& s, uint32_t offset) {
    uint32_t v = 0;
    EXPECT_EQ(s.card->ReadRegister(kiva::kBoardSpace, offset, v), 0);
    return v;
}

}  // namespace

TEST(CardLibrary, OpenFailuresReturnTheirCodeLogTheirLineAndOpenNothing) {
    struct Case {
        int mainBoards;
        DriverFault fault;
        int code;
        // The line tells apart causes that share a code: -3 stands for four of the rows below and
        // -1 for three.
        const char* line;
    };
    const Case cases[] = {
        {0, DriverFault::None, -3, "no cards found\n"},
        {1, DriverFault::DeviceMissing, -3, "Failed opening WinDriver device\n"},
        {1, DriverFault::OldVersion, -3, "Incorrect WinDriver version. Expected 6.01, got 6.00\n"},
        {1, DriverFault::ScanFails, -3, "WD_PciScanCards() failed with status 0x2 - Error\n"},
        {2, DriverFault::None, -4, "Found 2 cards, expected one\n"},
        {1, DriverFault::CardInfoFails, -1, "WD_PciGetCardInfo() failed with status 0x2 - Error\n"},
        {1, DriverFault::MissingResources, -1, "Card does not have all items expected for KIVADRIVER\n"},
        {1, DriverFault::LockFails, -1, "Failed locking device. Status 0x5 - Resource overlap\n"},
        {1, DriverFault::InterruptRefused, -5, "Failed enabling interrupt. Status 0x8 - Interrupt not enabled\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        hwsim::BusConfig config;
        config.mainBoards = c.mainBoards;
        config.fault = c.fault;
        SimCard s(config);
        EXPECT_EQ(s.card->OpenCard(), c.code);
        EXPECT_TRUE(s.Logged(c.line));
        EXPECT_FALSE(s.card->IsOpen());
        // With two boards found, neither may have been touched, so each one is checked; with none
        // the body does not run. In the -5 row the single write is allowed because the open had
        // already got as far as the interrupt.
        for (int i = 0; i < c.mainBoards; ++i) {
            // Only the interrupt sources' disabling, which comes before the interrupt, may have been written.
            EXPECT_EQ(s.bus->Main(i)->GetStats().registerWrites, c.code == -5 ? 1u : 0u) << "board " << i;
            EXPECT_EQ(s.bus->Main(i)->GetStats().interruptEnable, 0u);
            EXPECT_FALSE(s.bus->Main(i)->GetStats().interruptAttached);
        }
        // The lookup is by name, so an event that outlived the failed open would be found here.
        EXPECT_EQ(platform::Event::Open("KivaExtTrigEvent"), nullptr);
        uint32_t v;
        EXPECT_EQ(s.card->ReadRegister(0, 68, v), -1);
    }
}

// The refusal comes late in the open, after the board has been found, so the failing path has
// something to undo: afterwards the card must count as closed and no interrupt may stay attached.
TEST(CardLibrary, AnEventThatCannotBeCreatedGivesMinusSixAndReleasesTheBoard) {
    for (const char* refused : {"KivaNoSignalEvent", "KivaPlayRamCopyPause"}) {
        SCOPED_TRACE(refused);
        // The factory stands in for event creation and turns down one name while the others
        // succeed. The return type is spelled out because nullptr and a shared pointer would not
        // deduce to the same type. The captured pointer is copied, so the lambda does not depend
        // on the loop variable.
        SimCard s({}, SimCard::ShortTimings(), [refused](const std::string& name) -> std::shared_ptr<platform::Event> {
            if (name == refused)
                return nullptr;
            return platform::Event::Create(name, platform::Event::Reset::Auto, false);
        });
        EXPECT_EQ(s.card->OpenCard(), -6);
        EXPECT_FALSE(s.card->IsOpen());
        EXPECT_FALSE(s.Board().GetStats().interruptAttached);
    }
}

TEST(CardLibrary, OpenPreparesTheBoardAndASecondOpenReportsOne) {
    SimCard s;
    // Written straight to the board, since the library refuses register access before the open.
    // The zero interrupt enable checked below then proves that opening clears what it finds.
    s.Board().Write32(0, kiva::kRegIntEnable, 0xF);  // left enabled by an earlier run
    ASSERT_EQ(s.card->OpenCard(), 0);
    EXPECT_EQ(s.card->OpenCard(), 1);
    EXPECT_TRUE(s.Board().GetStats().interruptAttached);
    EXPECT_EQ(s.Board().GetStats().interruptEnable, 0u);
    for (const char* name : {"KivaExtTrigEvent", "KivaFullFIFOEvent", "KivaEmptyFIFOEvent", "KivaNoSignalEvent",
                             "KivaPlayRamCopyPause"}) {
        auto e = platform::Event::Open(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->ResetMode(), platform::Event::Reset::Auto);
        EXPECT_FALSE(e->IsSignalled());
    }
    uint32_t hw = 0, code = 0;
    EXPECT_EQ(s.card->MainBoardVersions(hw, code), 0);
    EXPECT_EQ(hw, 2u);
    EXPECT_EQ(code, 0x21u);

    // Enabled just before the close so that the zero expected afterwards shows the close switching
    // the sources off, not a register that was zero already.
    ASSERT_EQ(s.card->EnableInterrupts(kiva::kIntAllSources), 0);
    EXPECT_EQ(s.card->CloseCard(), 0);
    EXPECT_FALSE(s.card->IsOpen());
    EXPECT_EQ(s.Board().GetStats().interruptEnable, 0u);
    EXPECT_FALSE(s.Board().GetStats().interruptAttached);
    EXPECT_EQ(s.card->OpenCard(), 0);  // and it opens again
}

TEST(CardLibrary, DetectsTheOptionBoardAndReadsItsVersions) {
    for (int type = 0; type <= 7; ++type) {
        SCOPED_TRACE(type);
        hwsim::BusConfig config;
        config.optionBoard = type;
        config.optionHardwareVersion = 5;
        config.optionCodeVersion = 0x42;
        SimCard s(config);
        ASSERT_EQ(s.card->OpenCard(), 0);
        EXPECT_EQ(static_cast<int>(s.card->OptionBoard()), type);
        // Starting from 9 shows that both outputs are written. With type 0, no option board, the
        // call still succeeds and must overwrite them with 0.
        uint32_t hw = 9, code = 9;
        EXPECT_EQ(s.card->OptionBoardVersions(hw, code), 0);
        EXPECT_EQ(hw, type ? 5u : 0u);
        EXPECT_EQ(code, type ? 0x42u : 0u);
    }
}

TEST(CardLibrary, StreamFormatChecksItsRangesAndSetsTheModeWord) {
    struct Case {
        // An interval outside 16 to 255 gives -1; a width below 16 or above the interval gives -2.
        // Zero is accepted for both, and forceOther selects size code 3 even for 188/188.
        uint32_t interval, width;
        bool forceOther;
        int rc;
        uint32_t sizeCode;
    };
    const Case cases[] = {
        {188, 188, false, 0, 0}, {204, 188, false, 0, 1}, {208, 188, false, 0, 2}, {192, 192, false, 0, 3},
        {188, 188, true, 0, 3},  {0, 0, false, 0, 3},     {16, 16, false, 0, 3},   {255, 255, false, 0, 3},
        {188, 204, false, -2, 0}, {15, 0, false, -1, 0},  {256, 16, false, -1, 0}, {188, 15, false, -2, 0},
    };
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    // Set first so that a format change has a foreign bit to preserve; it is the 1 in the expected
    // word. The card is shared by the cases, so old fields must be cleared too: 208 after 204
    // would give size code 3 instead of 2 if the new bits were merely added.
    ASSERT_EQ(s.card->SetModeBit(ModeBit::Update, true), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << "/" << c.width);
        uint32_t before = s.card->ModeWord();
        EXPECT_EQ(s.card->SetStreamFormat(c.interval, c.width, c.forceOther), c.rc);
        if (c.rc != 0) {
            EXPECT_EQ(s.card->ModeWord(), before);  // a refused format changes nothing
            continue;
        }
        // The size code sits from bit 2, width less one from bit 16 and interval less one from bit
        // 24, with zero stored as zero. For 204/188 that is 1 | 1 << 2 | 187 << 16 | 203 << 24 =
        // 0xCBBB0005.
        uint32_t expect = 1u | (c.sizeCode << 2) | ((c.width ? c.width - 1 : 0) << 16) |
                          ((c.interval ? c.interval - 1 : 0) << 24);
        EXPECT_EQ(s.card->ModeWord(), expect);
        EXPECT_EQ(Reg(s, kiva::kRegMode), expect);
    }
}

TEST(CardLibrary, ModeBitsReachTheBoardWholeWord) {
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    uint32_t expect = 0;
    for (ModeBit b : {ModeBit::Update, ModeBit::ExtTrigger, ModeBit::IgnoreDvalid, ModeBit::SuperFrameSync,
                      ModeBit::IsdbtOutput, ModeBit::OutputDisable, ModeBit::NoSyncPulse, ModeBit::FallingEdge,
                      ModeBit::Pause, ModeBit::Ieee1394}) {
        s.card->SetModeBit(b, true);
        // The enum value is the bit position. The expected word accumulates, so a setter that
        // wrote just its own bit would fail from the second round on.
        expect |= 1u << static_cast<int>(b);
        EXPECT_EQ(Reg(s, kiva::kRegMode), expect);
    }
    s.card->SetModeBit(ModeBit::NoSyncPulse, false);
    // Clearing one bit must leave the others standing. The literal 9 also pins the position on the
    // board, which the loop above takes from the enum.
    EXPECT_EQ(Reg(s, kiva::kRegMode), expect & ~(1u << 9));
}

TEST(CardLibrary, OptionSettersTouchOnlyTheirBoards) {
    using Setter = std::function<void(CCardLibrary&)>;
    struct Case {
        const char* what;
        int board;
        Setter set;
        // The same bit serves different purposes on different boards: bit 5 is through-out on
        // board 1 but clock x2 on board 2. That is why a setter has to check the board type before
        // it writes.
        uint32_t expect;  // control register afterwards, from 0
    };
    const Case cases[] = {
        {"serial format", 2, [](CCardLibrary& c) { c.SetOptionSerialFormat(true); }, 1u << 3},
        {"serial format on BNC", 3, [](CCardLibrary& c) { c.SetOptionSerialFormat(true); }, 0},
        {"falling edge", 3, [](CCardLibrary& c) { c.SetOptionClockEdge(true); }, 1u << 15},
        {"termination", 2, [](CCardLibrary& c) { c.SetOptionTermination(true); }, 1u << 2},
        {"termination on ASI", 1, [](CCardLibrary& c) { c.SetOptionTermination(true); }, 0},
        {"single-ended", 2, [](CCardLibrary& c) { c.SetOptionReceiveSingleEnded(true); }, 1u << 1},
        {"record P-sync", 3, [](CCardLibrary& c) { c.SetOptionRecordPsync(true); }, 1u << 4},
        {"ASI through-out", 1, [](CCardLibrary& c) { c.SetOptionThroughOut(true); }, 1u << 5},
        {"DHEI through-out", 4, [](CCardLibrary& c) { c.SetOptionThroughOut(true); }, 3u << 9},
        {"through-out on Univ", 2, [](CCardLibrary& c) { c.SetOptionThroughOut(true); }, 0},
        {"expansion in", 4, [](CCardLibrary& c) { c.SetOptionExpansionIn(true); }, 1u << 8},
        {"DHEI bit 4", 4, [](CCardLibrary& c) { c.SetOptionDheiBit4(true); }, 1u << 4},
        {"PI clock x2", 2, [](CCardLibrary& c) { c.SetOptionPiClock(2); }, 1u << 5},
        {"PI clock x4", 2, [](CCardLibrary& c) { c.SetOptionPiClock(4); }, 1u << 11},
        {"PI clock x8", 2, [](CCardLibrary& c) { c.SetOptionPiClock(8); }, (1u << 5) | (1u << 11)},
        {"PI clock on DHEI", 4, [](CCardLibrary& c) { c.SetOptionPiClock(8); }, 0},
        {"ASI packet format", 1, [](CCardLibrary& c) { c.SetAsiFormat(true); }, 1u << 4},
        {"pump direction", 5, [](CCardLibrary& c) { c.SetOptionPumpDirection(true); }, 1u},
        {"pump direction on ASI", 1, [](CCardLibrary& c) { c.SetOptionPumpDirection(true); }, 0},
    };
    for (const Case& c : cases) {
        // Each setter runs once without an option board and once with the one named in its row.
        for (int board : {0, c.board}) {
            SCOPED_TRACE(testing::Message() << c.what << " with board " << board);
            hwsim::BusConfig config;
            config.optionBoard = board;
            SimCard s(config);
            ASSERT_EQ(s.card->OpenCard(), 0);
            c.set(*s.card);
            // Without an option board a setter must not fall through to the main board either,
            // which the write count would reveal.
            if (board == 0) {
                EXPECT_EQ(s.bus->Option(), nullptr);
                EXPECT_EQ(s.Board().GetStats().registerWrites, 2u);  // only the open's own writes
                continue;
            }
            EXPECT_EQ(s.bus->Option()->Control(), c.expect);
            // A control value of zero could also come from a write of zero, so the log must be
            // empty to show that the board was left alone.
            if (c.expect == 0) {
                EXPECT_TRUE(s.bus->Option()->ControlWrites().empty());
            }
        }
    }
}

TEST(CardLibrary, AsiFormatChangeIsStrobed) {
    hwsim::BusConfig config;
    config.optionBoard = 1;
    SimCard s(config);
    ASSERT_EQ(s.card->OpenCard(), 0);
    s.card->SetAsiFormat(true);
    // Bit 4 carries the format and bit 11 is the strobe. The format is in place before the strobe
    // rises and stays there after it falls.
    EXPECT_EQ(s.bus->Option()->ControlWrites(), (std::vector<uint32_t>{0x10, 0x810, 0x10}));
}

TEST(CardLibrary, LevelChangeSendsTheThresholdWordsThenTheLevelBits) {
    struct Case {
        int board;
        SignalLevel level;
        bool termination;
        std::vector<uint32_t> values;
        uint32_t levelBits;
    };
    const Case cases[] = {
        {2, SignalLevel::Ecl, true, {128, 113, 180, 120, 220}, 64},
        {3, SignalLevel::Ecl, false, {128, 95, 183, 170, 220}, 64},
        {2, SignalLevel::Ttl, false, {128, 170, 128, 220, 220}, 192},
        {3, SignalLevel::Ttl, true, {128, 150, 128, 170, 220}, 192},
        {2, SignalLevel::Lvds, true, {128, 142, 107, 80, 130}, 64},
        {3, SignalLevel::Lvds, false, {128, 157, 107, 80, 130}, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "board " << c.board << " level " << static_cast<int>(c.level));
        hwsim::BusConfig config;
        config.optionBoard = c.board;
        SimCard s(config);
        ASSERT_EQ(s.card->OpenCard(), 0);
        s.card->SetOptionClockEdge(true);  // a bit that must survive the serial bus
        s.bus->Option()->ClearLog();
        s.card->SetOptionLevel(c.level, c.termination);
        std::vector<uint32_t> expect;
        // Each word carries its index above the value: the third word of the first case is 2 << 8
        // | 180 = 692.
        for (uint32_t i = 0; i < 5; ++i)
            expect.push_back((i << 8) | c.values[i]);
        EXPECT_EQ(s.bus->Option()->ConverterWords(), expect);
        // The clock edge bit is still set and the level shows in bits 6 and 7: 64 is bit 6 alone,
        // 192 is both. The termination argument leaves bit 2 clear, unlike SetOptionTermination.
        EXPECT_EQ(s.bus->Option()->Control(), (1u << 15) | c.levelBits);
    }
}

TEST(CardLibrary, ExternalTriggerSignalsItsEventOnlyWhileArmed) {
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    // Opened after OpenCard, which creates the event; before that the name does not exist.
    auto trig = platform::Event::Open("KivaExtTrigEvent");
    ASSERT_EQ(s.card->ArmExternalTrigger(true), 0);
    EXPECT_TRUE(s.card->IsExternalTriggerArmed());
    EXPECT_EQ(s.Board().GetStats().interruptEnable, kiva::kIntExtTrigger);
    s.Board().TriggerExternal();
    EXPECT_TRUE(trig->Wait(2000));
    // Polled, because the event may be seen before the status has been acknowledged on the board.
    EXPECT_TRUE(cardtest::WaitUntil([&] { return (Reg(s, kiva::kRegIntStatus) & 0xF) == 0; }));  // acknowledged

    ASSERT_EQ(s.card->ArmExternalTrigger(false), 0);
    EXPECT_FALSE(s.card->IsExternalTriggerArmed());
    s.Board().TriggerExternal();
    // This relies on auto reset: the successful wait above consumed the first signal, so a signal
    // seen now could come just from the disarmed trigger.
    EXPECT_FALSE(trig->Wait(100));
}

// The FIFO status of a run that has ended (its FIFO ran empty after the pump stopped, with the interrupt
// off) stays latched on the board; the next pump's start must not take it for a fault of its own run.
TEST(CardLibrary, APumpStartLeavesTheLastRunsFifoStatusBehind) {
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    auto empty = platform::Event::Open("KivaEmptyFIFOEvent");
    ASSERT_EQ(s.card->WriteRegister(kiva::kBoardSpace, kiva::kRegFifoControl, 3), 0);  // output running, FIFO empty
    s.clock->SetRate(27000000, 1);
    // Output was started by a register write instead of StartPump, which keeps the empty interrupt
    // off. Advancing the bus with nothing queued then latches the status without the library
    // acting on it.
    s.bus->Advance(10'000'000);
    ASSERT_EQ(Reg(s, kiva::kRegIntStatus) & kiva::kIntPlayEmpty, kiva::kIntPlayEmpty);  // latched, interrupt off
    empty->Set();  // and an event the monitor has not taken yet

    ASSERT_EQ(s.card->StartPump(PumpDirection::Play), 0);
    // Starting the pump has to drop two leftovers, the event set by hand and the status latched on
    // the board. Either one would look like an underrun of the new run.
    EXPECT_FALSE(empty->Wait(100));
    EXPECT_EQ(Reg(s, kiva::kRegIntStatus) & kiva::kIntPlayEmpty, 0u);
    ASSERT_EQ(s.card->StopPump(PumpDirection::Play), 0);
}

TEST(CardLibrary, ClosedCardRefusesRegisterAccessWithALogLine) {
    SimCard s;
    uint32_t v = 7;
    EXPECT_EQ(s.card->ReadRegister(0, 52, v), -1);
    EXPECT_EQ(s.card->WriteRegister(0, 16, 1), -1);
    EXPECT_EQ(s.card->EnableInterrupts(1), -1);
    EXPECT_EQ(s.card->StartPump(PumpDirection::Play), -1);
    EXPECT_TRUE(s.Logged("Register access without an open card\n"));
    uint32_t w = 0;
    // Bulk transfers are refused with the same -1 as single registers.
    EXPECT_EQ(s.card->WriteWords(&w, 1), -1);
    EXPECT_EQ(s.card->ReadBlock(&w), -1);
}

TEST(CardLibrary, AnOptionBoardThatCannotBeOpenedIsSkipped) {
    hwsim::BusConfig config;
    config.optionBoard = 2;
    config.fault = DriverFault::OptionLockFails;
    SimCard s(config);
    ASSERT_EQ(s.card->OpenCard(), 0);
    // The type is still reported although the board could not be opened, so a detected type does
    // not mean the board can be used.
    EXPECT_EQ(s.card->OptionBoard(), OptionBoard::UnivIf);
    uint32_t hw = 9, code = 9;
    // Here the versions fail with -1, whereas a card without an option board returns 0 and zero
    // versions. The setters below return 0 although nothing is written, so their result does not
    // show whether a setting arrived.
    EXPECT_EQ(s.card->OptionBoardVersions(hw, code), -1);
    EXPECT_EQ(s.card->SetOptionTermination(true), 0);
    EXPECT_EQ(s.card->SetOptionLevel(SignalLevel::Ttl, true), 0);
    EXPECT_TRUE(s.bus->Option()->ControlWrites().empty());
    EXPECT_TRUE(s.Logged("Failed opening the option board\n"));
}

TEST(CardLibrary, PumpsSetTheOptionBoardsDirectionAndPutTheThroughOutBack) {
    struct Case {
        int board;
        uint32_t throughOut;    // the board's through-out bits
        // Playing switches through-out off and recording keeps it. On board 4 the control register
        // goes from 0x600 to 0x4001 during play, then to 0x610 during record.
        uint32_t playRunning;   // control while the play pump runs (through-out was on)
        uint32_t recordRunning; // control while the record pump runs (through-out was on)
    };
    const Case cases[] = {
        {1, 1u << 5, 0, 1u << 5},                                 // ASI: no direction bits
        {4, 3u << 9, (1u << 0) | (1u << 14), (3u << 9) | (1u << 4)},  // DHEI: bit 4 while recording
        {2, 0, (1u << 0) | (1u << 14), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        hwsim::BusConfig config;
        config.optionBoard = c.board;
        SimCard s(config);
        ASSERT_EQ(s.card->OpenCard(), 0);
        s.card->SetOptionThroughOut(true);
        ASSERT_EQ(s.bus->Option()->Control(), c.throughOut);

        ASSERT_EQ(s.card->StartPump(PumpDirection::Play), 0);
        EXPECT_EQ(s.bus->Option()->Control(), c.playRunning);
        ASSERT_EQ(s.card->StopPump(PumpDirection::Play), 0);
        // Bit 0 is masked because it may stay set after play stops. The record values below do not
        // contain it, so starting to record must clear it.
        EXPECT_EQ(s.bus->Option()->Control() & ~1u, c.throughOut);  // bit 14 off, through-out back

        ASSERT_EQ(s.card->StartPump(PumpDirection::Record), 0);
        EXPECT_EQ(s.bus->Option()->Control(), c.recordRunning);
        EXPECT_EQ(s.Board().GetStats().interruptEnable, kiva::kIntRecordFull | kiva::kIntRateTick);
        ASSERT_EQ(s.card->StopPump(PumpDirection::Record), 0);
        EXPECT_EQ(s.Board().GetStats().interruptEnable, 0u);
    }
}
