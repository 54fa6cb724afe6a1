/*
 * Drives the 310M card object over a simulated bus and checks the control byte it composes from
 * separate flags. The setters change a flag and write the byte only when it differs, Rewrite sends
 * it regardless, and each write goes out twice, the second time with the strobe bit set. Direction
 * also has a register of its own. The tests read the board's log of byte writes, which they clear
 * after the set-up so that only the calls under test remain.
 */
#include "orbitrax/options/Smpte310mCard.h"

#include <gtest/gtest.h>

#include "hwsim/PciBus.h"
#include "hwsim/options/Smpte310mBoard.h"
#include "orbitrax/engine/CSimDriver.h"

using namespace orbitrax;

namespace {

// The 310M card on the simulated bus; the strobe's pause is recorded, not slept.
struct Sim310m {
    // The first argument is what sits on the bus and the second what the card object is told was
    // found. They are separate so that a test can make the two disagree.
    explicit Sim310m(int optionBoard = 7, OptionBoard fitted = OptionBoard::Smpte310m) {
        hwsim::BusConfig config;
        config.optionBoard = optionBoard;
        config.time = hwsim::TimeMode::Virtual;
        config.optionHardwareVersion = 3;
        config.optionCodeVersion = 0x15;
        bus = std::make_shared<hwsim::PciBus>(config);
        // The callback keeps a pointer to this object, so a Sim310m must stay where it was built
        // for as long as its card exists.
        card = std::make_unique<Smpte310mCard>(std::make_shared<CSimDriver>(bus), fitted,
                                               [this](int ms) { waits.push_back(ms); });
    }
    // The cast is unchecked, so this may be called only when board 7 is on the bus; the tests with
    // another board or none keep away from it.
    hwsim::Smpte310mBoard& Board() { return *static_cast<hwsim::Smpte310mBoard*>(bus->Option()); }

    std::shared_ptr<hwsim::PciBus> bus;
    std::unique_ptr<Smpte310mCard> card;
    std::vector<int> waits;
};

using Bytes = std::vector<uint8_t>;

}  // namespace

TEST(Smpte310mCard, OpenWritesTheClearedByteWithItsStrobeThenClearsOffsetsFourAndEight) {
    Sim310m s;
    ASSERT_EQ(s.card->Open(), 0);
    // The strobe is a second write of the same byte with bit 0 set, so a cleared byte shows as
    // 0x00, 0x01, with a single pause of 100 ms.
    EXPECT_EQ(s.Board().ControlByteWrites(), (Bytes{0x00, 0x01}));
    EXPECT_EQ(s.waits, (std::vector<int>{100}));
    EXPECT_EQ(s.Board().ResetRegister(), 0u);
    EXPECT_EQ(s.Board().Direction(), 0u);
    uint32_t version = 0;
    ASSERT_EQ(s.card->ReadVersion(version), 0);
    // The code version fills the upper half and the hardware version the lower: 0x15 and 3 read
    // back as 0x150003.
    EXPECT_EQ(version, (0x15u << 16) | 3u);
}

TEST(Smpte310mCard, OpenFailsWithTheCodeOfWhatIsOnTheBus) {
    struct Case {
        const char* name;
        int busBoard;
        OptionBoard fitted;
        int code;
    };
    // The code -1 means that the start-up found some other board; -3 means that it named this one
    // but the bus has no card to answer. After either, ReadVersion returns -1.
    const Case cases[] = {
        {.name = "another board fitted", .busBoard = 5, .fitted = OptionBoard::Ieee1394, .code = -1},
        {.name = "no card on the bus", .busBoard = 0, .fitted = OptionBoard::Smpte310m, .code = -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim310m s(c.busBoard, c.fitted);
        EXPECT_EQ(s.card->Open(), c.code);
        EXPECT_FALSE(s.card->IsOpen());
        uint32_t v = 0;
        EXPECT_EQ(s.card->ReadVersion(v), -1);
    }
}

// The play and record set-ups as the instrument makes them, for 8VSB, 16VSB and the ASI port.
TEST(Smpte310mCard, PlayAndRecordSetUpsWriteTheControlByteThenItsStrobe) {
    struct Case {
        const char* name;
        int record, port310m, vsb16, asiPacket;
        uint8_t byte;
        hwsim::Smpte310mBoard::PortState port;
    };
    // The byte is a sum of bits: 0x02 ASI packet format, 0x04 16VSB, 0x08 record, 0x10 play from
    // the 310M port, 0x20 record from it. Recording 310M 16VSB is therefore 0x20 + 0x08 + 0x04 =
    // 0x2C. Bit 0 is kept for the strobe.
    const Case cases[] = {
        {.name = "play 310M 8VSB", .record = 0, .port310m = 1, .vsb16 = 0, .asiPacket = 0, .byte = 0x10,
         .port = {.record = false, .port310m = true, .vsb16 = false, .asiPacket = false}},
        {.name = "play 310M 16VSB", .record = 0, .port310m = 1, .vsb16 = 1, .asiPacket = 0, .byte = 0x14,
         .port = {.record = false, .port310m = true, .vsb16 = true, .asiPacket = false}},
        {.name = "play ASI packet", .record = 0, .port310m = 0, .vsb16 = 0, .asiPacket = 1, .byte = 0x02,
         .port = {.record = false, .port310m = false, .vsb16 = false, .asiPacket = true}},
        {.name = "record 310M 8VSB", .record = 1, .port310m = 1, .vsb16 = 0, .asiPacket = 0, .byte = 0x28,
         .port = {.record = true, .port310m = true, .vsb16 = false, .asiPacket = false}},
        {.name = "record 310M 16VSB", .record = 1, .port310m = 1, .vsb16 = 1, .asiPacket = 0, .byte = 0x2C,
         .port = {.record = true, .port310m = true, .vsb16 = true, .asiPacket = false}},
        // Bit 1 is a play-only bit: recording from ASI ignores the packet-format flag.
        {.name = "record ASI", .record = 1, .port310m = 0, .vsb16 = 0, .asiPacket = 1, .byte = 0x08,
         .port = {.record = true, .port310m = false, .vsb16 = false, .asiPacket = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim310m s;
        ASSERT_EQ(s.card->Open(), 0);
        s.card->SetAsiPacketFormat(c.asiPacket);
        s.Board().ClearByteLog();
        ASSERT_EQ(s.card->SetDirection(c.record), 0);
        if (c.record) {
            ASSERT_EQ(s.card->SetRecordPort(c.port310m), 0);
            ASSERT_EQ(s.card->SetVsb16(c.vsb16), 0);
        } else {
            ASSERT_EQ(s.card->SetPlayPort(c.port310m), 0);
            ASSERT_EQ(s.card->SetVsb16(c.vsb16), 0);
            // Playing needs the forced write. In the ASI case neither setter changes anything
            // after the log is cleared, so without Rewrite the log could stay empty. Recording
            // always turns on bit 0x08 and is written by itself.
            ASSERT_EQ(s.card->Rewrite(), 0);
        }
        const Bytes writes = s.Board().ControlByteWrites();
        // Must stop the test on a short log, because size() - 2 is unsigned and would wrap round
        // to a huge index.
        ASSERT_GE(writes.size(), 2u);
        EXPECT_EQ(writes[writes.size() - 2], c.byte);
        EXPECT_EQ(writes.back(), c.byte | 1);
        // The direction register reads 1 for record and 2 for play; the 0 left by Open means that
        // neither has been chosen.
        EXPECT_EQ(s.Board().Direction(), c.record ? 1u : 2u);
        EXPECT_EQ(s.Board().Port(), c.port);
        // Every write of the byte is followed by its strobe: the log holds only pairs.
        ASSERT_EQ(writes.size() % 2, 0u);
        for (std::size_t i = 0; i < writes.size(); i += 2) EXPECT_EQ(writes[i] | 1, writes[i + 1]);
    }
}

TEST(Smpte310mCard, AnUnchangedByteIsNotWrittenButARewriteAlwaysStrobes) {
    Sim310m s;
    ASSERT_EQ(s.card->Open(), 0);
    s.card->SetDirection(0);
    s.card->SetPlayPort(1);
    s.Board().ClearByteLog();
    // The board's strobe count runs on from Open and is not reset with the byte log, so the check
    // at the end compares against this starting value.
    const int strobes = s.Board().Strobes();
    s.card->SetPlayPort(1);  // no change
    s.card->SetVsb16(0);
    EXPECT_TRUE(s.Board().ControlByteWrites().empty());
    // Two play starts in a row with the same settings strobe once each.
    s.card->Rewrite();
    s.card->Rewrite();
    EXPECT_EQ(s.Board().ControlByteWrites(), (Bytes{0x10, 0x11, 0x10, 0x11}));
    EXPECT_EQ(s.Board().Strobes(), strobes + 2);
}

TEST(Smpte310mCard, ValuesOtherThanZeroOrOneAreRefusedAndChangeNothing) {
    Sim310m s;
    ASSERT_EQ(s.card->Open(), 0);
    s.Board().ClearByteLog();
    // Return code 1 marks a refused value. It is neither clamped nor treated as true, so the
    // composed byte is still 0 after all five calls.
    EXPECT_EQ(s.card->SetDirection(2), 1);
    EXPECT_EQ(s.Board().Direction(), 0u);  // the register is left alone
    EXPECT_EQ(s.card->SetVsb16(-1), 1);
    EXPECT_EQ(s.card->SetPlayPort(3), 1);
    EXPECT_EQ(s.card->SetRecordPort(2), 1);
    EXPECT_EQ(s.card->SetAsiPacketFormat(5), 1);
    EXPECT_TRUE(s.Board().ControlByteWrites().empty());
    EXPECT_EQ(s.card->ComposedByte(), 0);
}

TEST(Smpte310mCard, WithoutACardTheFlagsAreKeptAndNothingIsWritten) {
    Sim310m s(0, OptionBoard::Smpte310m);
    ASSERT_EQ(s.card->Open(), -3);
    EXPECT_EQ(s.card->SetPlayPort(1), 0);
    EXPECT_EQ(s.card->SetVsb16(1), 0);
    // The flags add up to 0x10 + 0x04 although Open failed and both setters returned 0. The empty
    // list of pauses shows that no strobe was tried.
    EXPECT_EQ(s.card->ComposedByte(), 0x14);
    EXPECT_TRUE(s.waits.empty());
}
