#include "hwsim/options/Ieee1394Board.h"

#include <gtest/gtest.h>

#include "hwsim/options/Iec61883.h"
#include "hwsim/options/Ieee1394StreamTaps.h"

using namespace hwsim;
using namespace hwsim::ieee1394;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Packets(std::size_t size, int count) {
    Bytes b;
    for (int i = 0; i < count; ++i) {
        Bytes p(size, static_cast<uint8_t>(0x80 + i));
        p[0] = 0x47;
        p[1] = 0x00;
        p[2] = static_cast<uint8_t>(i);
        b.insert(b.end(), p.begin(), p.end());
    }
    return b;
}

Bytes TsOf(const Bytes& packets, std::size_t size) {
    Bytes ts;
    for (std::size_t i = 0; i + size <= packets.size(); i += size)
        ts.insert(ts.end(), packets.begin() + static_cast<std::ptrdiff_t>(i),
                  packets.begin() + static_cast<std::ptrdiff_t>(i + 188));
    return ts;
}

struct CapturePort : StreamPort {
    Bytes bytes;
    uint32_t packetSize = 0;
    Bytes arriving;
    void Write(const uint8_t* d, std::size_t n) override { bytes.insert(bytes.end(), d, d + n); }
    void SetPacketSize(uint32_t p) override { packetSize = p; }
    std::size_t Read(uint8_t* d, std::size_t max) override {
        const std::size_t n = std::min(max, arriving.size());
        std::copy(arriving.begin(), arriving.begin() + static_cast<std::ptrdiff_t>(n), d);
        arriving.erase(arriving.begin(), arriving.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
};

constexpr uint32_t kPlug = 0x80000000u | (1u << 24);
constexpr uint32_t Plug(int channel) {
    return kPlug | (static_cast<uint32_t>(channel) << 16);
}

// The card transmitting the play output on a channel, as the register layer sets it up.
void Transmit(Ieee1394Board& b, int channel, uint32_t packetSize, uint32_t dataPath = 0) {
    b.Write32(0, Ieee1394Board::kDataPath, dataPath | 1);
    b.Write32(1, Ieee1394Board::kTxPacketSize, packetSize);
    b.Write32(1, Ieee1394Board::kTxControl, 0x80000000u | static_cast<uint32_t>(channel));
}

}  // namespace

TEST(Iec61883, SourcePacketsTravelInCipPacketsWhoseBlockCountFollowsOn) {
    const Bytes ts = Packets(188, 4);
    Bytes sp;
    for (std::size_t i = 0; i < 4; ++i) {
        sp.insert(sp.end(), {0, 0, 0, static_cast<uint8_t>(i)});
        sp.insert(sp.end(), ts.begin() + static_cast<std::ptrdiff_t>(188 * i),
                  ts.begin() + static_cast<std::ptrdiff_t>(188 * i + 188));
    }
    uint8_t dbc = 250;
    const Bytes first = CipPacket(5, dbc, sp.data(), 3);
    const Bytes second = CipPacket(5, dbc, sp.data() + 3 * 192, 1);
    // SID 5, DBS 6, FN 3, SPH, DBC 250; FMT 0x20.
    EXPECT_EQ(HexBytes(Bytes(first.begin(), first.begin() + 8)), "05 06 C4 FA A0 00 00 00");
    EXPECT_EQ(second[3], 250 + 24 - 256);
    CipListener listener;
    Bytes out;
    EXPECT_TRUE(listener.Take(first.data(), first.size(), out));
    EXPECT_TRUE(listener.Take(second.data(), second.size(), out));
    EXPECT_EQ(out, sp);
    EXPECT_EQ(listener.Discontinuities(), 0u);
    // A lost packet shows as a gap; a packet that is not MPEG2-TS is refused.
    uint8_t later = 100;
    const Bytes jumped = CipPacket(5, later, sp.data(), 1);
    EXPECT_TRUE(listener.Take(jumped.data(), jumped.size(), out));
    EXPECT_EQ(listener.Discontinuities(), 1u);
    Bytes dv = first;
    dv[4] = 0x80;  // FMT 0 (DV)
    EXPECT_FALSE(listener.Take(dv.data(), dv.size(), out));
    EXPECT_EQ(listener.Refused(), 1u);
}

TEST(Ieee1394Board, ThePlayPortCarriesWhatTheListeningDeckReceivesWhileTheCardTransmits) {
    struct Case {
        const char* name;
        uint32_t packetSize;
        uint32_t dataPath;
        std::size_t unit;
    };
    const Case cases[] = {
        {.name = "188-byte TS", .packetSize = 188, .dataPath = 0, .unit = 188},
        {.name = "204-byte packets lose their parity on the bus",
         .packetSize = 204,
         .dataPath = 0,
         .unit = 204},
        {.name = "192-byte source packets keep their own headers",
         .packetSize = 188,
         .dataPath = 4,
         .unit = 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ieee1394Board board(2, 0x31);
        auto inner = std::make_unique<CapturePort>();
        CapturePort* out = inner.get();
        Ieee1394PlayTap tap(std::move(inner), board);
        tap.SetPacketSize(c.unit);
        board.Device(0)->SetIpcr(0, Plug(35));  // the deck listens on channel 35
        Transmit(board, 35, c.packetSize, c.dataPath);

        Bytes played = c.unit == 192 ? Packets(188, 7) : Packets(c.unit, 7);
        if (c.unit == 192) {
            Bytes sp;
            for (int i = 0; i < 7; ++i) {
                sp.insert(sp.end(), {0x01, 0x02, 0x03, static_cast<uint8_t>(i)});
                sp.insert(sp.end(), played.begin() + 188 * i, played.begin() + 188 * i + 188);
            }
            played = sp;
        }
        // In two pieces that cut a packet: the card waits for the rest.
        tap.Write(played.data(), 300);
        tap.Write(played.data() + 300, played.size() - 300);
        const Bytes ts = c.unit == 192 ? Packets(188, 7) : TsOf(played, c.unit);
        EXPECT_EQ(out->bytes, ts);
        EXPECT_EQ(out->packetSize, 188u);
        EXPECT_EQ(tap.SourcePacketsHeard(), 7u);
        EXPECT_EQ(board.Device(0)->TsReceived(), ts);
    }
}

TEST(Ieee1394Board, WithoutATransmissionOrAListenerThePlayOutputPassesOrStaysOnTheCard) {
    Ieee1394Board board(2, 0x31);
    auto inner = std::make_unique<CapturePort>();
    CapturePort* out = inner.get();
    Ieee1394PlayTap tap(std::move(inner), board);
    tap.SetPacketSize(204);
    const Bytes played = Packets(204, 3);
    tap.Write(played.data(), played.size());
    EXPECT_EQ(out->bytes, played);  // the board's own output
    EXPECT_EQ(out->packetSize, 204u);
    // Transmitting with nobody listening: nothing reaches the port.
    out->bytes.clear();
    Transmit(board, 36, 204);
    tap.Write(played.data(), played.size());
    EXPECT_TRUE(out->bytes.empty());
    EXPECT_EQ(board.SourcePacketsSent(), 3u);
    // A transmitter that is not fed from the play output (bit 5) leaves it to the board again.
    board.Write32(0, Ieee1394Board::kDataPath, 0x61);
    tap.Write(played.data(), played.size());
    EXPECT_EQ(out->bytes, played);
}

TEST(Ieee1394Board, TheRecordInputIsWhatTheCardReceivesFromATalkingDevice) {
    struct Case {
        const char* name;
        uint32_t dataPath;
        bool partialTs;
    };
    const Case cases[] = {
        {.name = "TS", .dataPath = 0xE8, .partialTs = false},
        {.name = "partial TS keeps the source packet headers", .dataPath = 0xEC, .partialTs = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ieee1394Board board(2, 0x31);
        auto inner = std::make_unique<CapturePort>();
        CapturePort* source = inner.get();
        Ieee1394RecordTap tap(std::move(inner), board);
        const Bytes ts = Packets(188, 5);
        source->arriving = ts;
        // Nobody talks yet: what arrives goes nowhere.
        board.Write32(0, Ieee1394Board::kDataPath, c.dataPath | 1);
        board.Write32(1, Ieee1394Board::kRxControl, 0x80000000u | 37);
        Bytes got(2000);
        EXPECT_EQ(tap.Read(got.data(), got.size()), 0u);
        // The tuner's output plug is connected on 37: it sends the record port's stream there.
        source->arriving = ts;
        board.Device(2)->SetOpcr(0, Plug(37));
        got.resize(tap.Read(got.data(), got.size()));
        if (c.partialTs) {
            ASSERT_EQ(got.size(), 5 * 192u);
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(
                    std::equal(ts.begin() + 188 * i, ts.begin() + 188 * i + 188, got.begin() + 192 * i + 4));
        } else {
            EXPECT_EQ(got, ts);
        }
    }
    // With the ASI input chosen the record port is read as it is.
    Ieee1394Board board(2, 0x31);
    auto inner = std::make_unique<CapturePort>();
    CapturePort* source = inner.get();
    Ieee1394RecordTap tap(std::move(inner), board);
    board.Write32(0, Ieee1394Board::kDataPath, 0x71);
    source->arriving = Packets(188, 2);
    Bytes got(1000);
    EXPECT_EQ(tap.Read(got.data(), got.size()), 376u);
}

TEST(Ieee1394Board, ABusResetGivesTheSelfIdsAndTheNodeIdAndTheResourceManager) {
    Ieee1394Board board(2, 0x31);
    board.Write32(1, Ieee1394Board::kLinkEvents, 0xFFFFFFFF);
    board.Write32(1, Ieee1394Board::kLinkEnable, 0xFFFF0000);
    board.Write32(1, Ieee1394Board::kPhyAccess, (1u << 30) | (4u << 8) | 0x80);  // not a contender
    board.Write32(1, Ieee1394Board::kPhyAccess, (1u << 30) | (1u << 8) | 0x40 | 63);
    EXPECT_EQ(board.BusResetsDone(), 2);
    EXPECT_EQ(board.Read32(1, Ieee1394Board::kLinkEvents) & Ieee1394Board::kEvSelfIds,
              Ieee1394Board::kEvSelfIds);
    // Valid, 4 nodes, not root, IRM 3 (the tuner), bus 0x3FF, node 0.
    EXPECT_EQ(board.Read32(1, Ieee1394Board::kNodeIdRegister), 0x8403FFC0u);
    ASSERT_EQ(board.Read32(1, Ieee1394Board::kRxSize), 9u);
    EXPECT_EQ(board.Read32(1, Ieee1394Board::kRxData), (8u << 16) | 0xE0u);
    for (int phy = 0; phy < 4; ++phy) {
        const uint32_t q = board.Read32(1, Ieee1394Board::kRxData);
        EXPECT_EQ(board.Read32(1, Ieee1394Board::kRxData), ~q);
        EXPECT_EQ(SelfIdPhy(q), phy);
        EXPECT_EQ(SelfIdContender(q), phy == 3);
    }
    EXPECT_EQ(board.Read32(1, Ieee1394Board::kRxSize), 0u);
}
