// The board's update function: PCRs and PTS/DTS completed with the board's clock as packets leave.

#include "hwsim/PlayStamper.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/StreamBuilder.h"
#include "ts/Pcr.h"
#include "ts/Pes.h"

namespace {

using test::Bytes;

uint64_t ReadPcr(const uint8_t* f) { return ts::DecodePcr(f); }
uint64_t ReadTs(const uint8_t* f) { return ts::DecodeTimestamp(f); }

// Packet 0: PCR 1000; packet 1: PES with PTS 5000 and DTS 4000; packet 2: plain payload; 204-byte packets.
Bytes Stream() {
    test::Stream s;
    s.Add(test::PcrPacket(0x100, 0, 1000, true, 0x55));
    s.Add(test::PesPacket(0x100, 1, 0xE0, 5000, 4000, 0x55));
    s.Add(test::MakePacket(0x100, false, 2, 0, 0x55));
    return s.Units(204, 0x55);
}

Bytes Pass(hwsim::PlayStamper& st, const Bytes& in, std::size_t chunk) {
    Bytes out;
    for (std::size_t at = 0; at < in.size(); at += chunk)
        st.Process(&in[at], std::min(chunk, in.size() - at),
                   [&](const uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
    return out;
}

TEST(PlayStamper, AddsTheBoardClockAtEachPacketWhateverTheChunking) {
    const Bytes in = Stream();
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{204}, in.size()}) {
        SCOPED_TRACE(chunk);
        hwsim::PlayStamper st;
        st.Configure(true, 204, 27'000'000, 1);  // 27 Mbit/s: 8 ticks per byte
        // An empty piece before the first byte must not move the clock.
        st.Process(in.data(), 0, [](const uint8_t*, std::size_t) {});
        Bytes first = Pass(st, in, chunk);
        ASSERT_EQ(first.size(), in.size());
        EXPECT_EQ(ReadPcr(&first[6]), 1000u);  // the first byte of the run is time 0
        // 1632 ticks are 5 whole units of 90 kHz, so the expected PTS is 5005 and the DTS 4005.
        const uint64_t t1 = 204 * 8;          // packet 1 leaves 204 bytes later
        EXPECT_EQ(ReadTs(&first[204 + 13]), 5000 + t1 / 300);
        EXPECT_EQ(ReadTs(&first[204 + 18]), 4000 + t1 / 300);
        EXPECT_EQ(first[204 + 13] >> 4, 3);  // prefix and markers kept
        EXPECT_TRUE(std::equal(first.begin() + 408, first.end(), in.begin() + 408));
        // The clock keeps running into the next pass of the same bytes.
        Bytes second = Pass(st, in, chunk);
        // Three packets are 612 bytes or 4896 ticks, so the second pass shows 5896.
        EXPECT_EQ(ReadPcr(&second[6]), 1000u + 3 * 204 * 8);
    }
}

TEST(PlayStamper, CompletesAPtsOnlyHeaderThatStartsLateInThePacket) {
    // A PES header with a PTS alone needs 14 bytes: starting at byte 174 it still fits, and the engine
    // shifts it, so the board completes it too. A DTS would need 19 and is not looked for there.
    for (std::size_t start : {std::size_t{170}, std::size_t{174}}) {
        SCOPED_TRACE(start);
        Bytes unit(188, 0xFF);
        unit[0] = 0x47;
        unit[1] = 0x41;  // unit start, PID 0x100
        unit[2] = 0x00;
        unit[3] = 0x31;  // adaptation field and payload
        unit[4] = static_cast<uint8_t>(start - 5);
        unit[5] = 0x00;
        const Bytes pes = test::PesHeader(0xE0, 5000);
        std::copy(pes.begin(), pes.begin() + 14, unit.begin() + static_cast<std::ptrdiff_t>(start));
        Bytes in = unit;
        in.insert(in.end(), unit.begin(), unit.end());
        hwsim::PlayStamper st;
        st.Configure(true, 188, 27'000'000, 1);
        const Bytes out = Pass(st, in, in.size());
        EXPECT_EQ(ReadTs(&out[188 + start + 9]), 5000u + 188 * 8 / 300);
    }
}

TEST(PlayStamper, PassesBytesUnchangedWithUpdateOffOrWithoutPacketSync) {
    const Bytes in = Stream();
    for (auto [update, size] : {std::pair{false, 204u}, std::pair{true, 0u}}) {
        hwsim::PlayStamper st;
        st.Configure(update, size, 27'000'000, 1);
        EXPECT_EQ(Pass(st, in, 100), in);
    }
}

TEST(PlayStamper, ResetStartsTheClockAgain) {
    const Bytes in = Stream();
    hwsim::PlayStamper st;
    st.Configure(true, 204, 10'000'000, 1);
    Pass(st, in, 204);
    // Without this the next PCR would carry on from the 612 bytes already passed instead of
    // starting at 1000.
    st.Reset();
    EXPECT_EQ(ReadPcr(&Pass(st, in, 204)[6]), 1000u);
    EXPECT_EQ(st.TicksAt(10'000'000 / 8), 27'000'000u);  // one second of bytes is 27 M ticks
}

}  // namespace
