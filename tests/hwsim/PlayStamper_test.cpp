// The board's update function: PCRs and PTS/DTS completed with the board's clock as packets leave.

#include "hwsim/PlayStamper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the 33-bit base, whose lowest bit is the top bit of f[4], with the 9-bit extension; the
// base counts units of 300 ticks of 27 MHz.
uint64_t ReadPcr(const uint8_t* f) {
    const uint64_t base = (uint64_t{f[0]} << 25) | (uint64_t{f[1]} << 17) | (uint64_t{f[2]} << 9) |
                          (uint64_t{f[3]} << 1) | (f[4] >> 7);
    return base * 300 + ((uint64_t{f[4] & 1u} << 8) | f[5]);
}

// The inverse of ReadPcr. 1000 splits into base 3 and extension 100, giving f[3] = 1, f[4] = 0xFE
// and f[5] = 100; 0x7E sets the six reserved bits between the two.
void WritePcr(uint8_t* f, uint64_t v) {
    const uint64_t base = v / 300, ext = v % 300;
    f[0] = uint8_t(base >> 25), f[1] = uint8_t(base >> 17), f[2] = uint8_t(base >> 9), f[3] = uint8_t(base >> 1);
    f[4] = uint8_t(((base & 1) << 7) | 0x7E | (ext >> 8));
    f[5] = uint8_t(ext);
}

uint64_t ReadTs(const uint8_t* f) {
    return (uint64_t((f[0] >> 1) & 7) << 30) | (uint64_t{f[1]} << 22) | (uint64_t(f[2] >> 1) << 15) |
           (uint64_t{f[3]} << 7) | (f[4] >> 1);
}

// Spreads 33 bits as 3, 15 and 15, each group followed by a marker bit of 1. For 5000, f[3] = 39
// and f[4] = 0x11, which ReadTs turns back into 39 * 128 + 8.
void PutTs(uint8_t* f, int prefix, uint64_t ts) {
    f[0] = uint8_t((prefix << 4) | ((ts >> 29) & 0x0E) | 1);
    f[1] = uint8_t(ts >> 22);
    f[2] = uint8_t(((ts >> 14) & 0xFE) | 1);
    f[3] = uint8_t(ts >> 7);
    f[4] = uint8_t(((ts << 1) & 0xFE) | 1);
}

// Packet 0: PCR 1000; packet 1: PES with PTS 5000 and DTS 4000; packet 2: plain payload; 204-byte packets.
Bytes Stream() {
    Bytes s(3 * 204, 0x55);
    for (int i = 0; i < 3; ++i) {
        uint8_t* p = &s[i * 204];
        p[0] = 0x47, p[1] = 0x01, p[2] = 0x00, p[3] = uint8_t(0x10 | i);
    }
    // The adaptation field is 7 bytes long: one flags byte with the PCR flag set, then the six PCR
    // bytes at offset 6.
    s[3] |= 0x20, s[4] = 7, s[5] = 0x10;
    WritePcr(&s[6], 1000);
    uint8_t* pes = &s[204];
    pes[1] |= 0x40;
    // 0xC0 announces both PTS and DTS, and 10 is their combined length; these nine bytes put the
    // PTS at offset 13 and the DTS at 18.
    const uint8_t head[] = {0, 0, 1, 0xE0, 0, 0, 0x80, 0xC0, 10};
    std::copy(std::begin(head), std::end(head), pes + 4);
    PutTs(pes + 13, 3, 5000);
    PutTs(pes + 18, 1, 4000);
    return s;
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
