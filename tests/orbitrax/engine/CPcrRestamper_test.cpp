/*
 * Checks how PCR fields are filled from an initial value plus a stress, and how PTS and DTS values
 * are moved onto the restamped clock. The PcrField cases build a restamper, name the stressed PID
 * through SetStressPid before the first field is written, and decode the six bytes that come back.
 * The ShiftPts and ShiftPesTimestamps cases fill a PtsShift by hand, change the timestamps in
 * place and decode them again.
 */
#include "orbitrax/engine/CPcrRestamper.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using ts::kPcrModulus;
using ts::kPtsModulus;

using Bytes6 = std::array<uint8_t, 6>;

TEST(PcrField, InitialValueStressAndWrap) {
    struct Case {
        const char* name;
        uint64_t initial;
        int32_t offset;
        uint64_t expect;
    } cases[] = {
        {"top of the range plus one wraps to 0", kPcrModulus - 1, 1, 0},
        {"below zero wraps to the top", 0, -300, kPcrModulus - 300},
        {"plain offset", 27000000, 135000000, 162000000},
    };
    for (const auto& c : cases) {
        orbitrax::PcrStressSettings s;
        s.pid = 0x100;
        s.pattern = orbitrax::StressPattern::Offset;
        s.amplitude = c.offset;
        orbitrax::CPcrRestamper stamper(c.initial, orbitrax::CPcrStress(s));
        stamper.SetStressPid(0x100);
        Bytes6 out{};
        stamper.PcrField(0x100, out.data());
        EXPECT_EQ(ts::DecodePcr(out.data()), c.expect) << c.name;
        // Other PIDs get the initial value untouched.
        stamper.PcrField(0x101, out.data());
        EXPECT_EQ(ts::DecodePcr(out.data()), c.initial % kPcrModulus) << c.name;
    }
}

TEST(PcrField, StressIsTruncatedToWholeTicksAndStepsPerPcrOfItsPid) {
    orbitrax::PcrStressSettings s;
    s.pid = 0x21;
    s.pattern = orbitrax::StressPattern::Saw;
    s.amplitude = 3;
    s.period = 8;  // 0, 0.75, 1.5, 2.25, 3, ...
    orbitrax::CPcrRestamper stamper(1000, orbitrax::CPcrStress(s));
    stamper.SetStressPid(0x21);
    std::vector<uint64_t> got;
    Bytes6 out{};
    for (int i = 0; i < 5; ++i) {
        // Were this call to advance the saw, PID 0x21 would get the steps 0.75, 2.25 and so on,
        // and its second PCR would read 1002 instead of 1000.
        stamper.PcrField(0x22, out.data());  // not a step
        stamper.PcrField(0x21, out.data());
        got.push_back(ts::DecodePcr(out.data()));
    }
    // The fraction is cut, not rounded: 1000 + 0.75 stays 1000, where rounding to the nearest tick
    // would give 1001.
    EXPECT_EQ(got, (std::vector<uint64_t>{1000, 1000, 1001, 1002, 1003}));
}

TEST(PcrField, AStressBeyond32BitsIsHeldAtTheLimitNotWrappedOrUndefined) {
    // A saw reaches nearly twice its amplitude: from 2^31 - 1 that is past what 32 bits hold.
    orbitrax::PcrStressSettings s;
    s.pid = 0x21;
    s.pattern = orbitrax::StressPattern::Saw;
    s.amplitude = INT32_MAX;
    s.period = 4;  // 0, A/2, A, 3A/2
    orbitrax::CPcrRestamper stamper(uint64_t{1} << 32, orbitrax::CPcrStress(s));
    stamper.SetStressPid(0x21);
    Bytes6 out{};
    std::vector<uint64_t> got;
    for (int i = 0; i < 4; ++i) {
        stamper.PcrField(0x21, out.data());
        got.push_back(ts::DecodePcr(out.data()));
    }
    const uint64_t base = uint64_t{1} << 32;
    // A/2 is 1073741823.5 and loses its half, which is what the integer division INT32_MAX / 2
    // gives. The fourth step, 3A/2, is about 3.2 x 10^9 and is held at INT32_MAX, so the last two
    // values are equal.
    EXPECT_EQ(got, (std::vector<uint64_t>{base, base + INT32_MAX / 2, base + INT32_MAX, base + INT32_MAX}));
}

// A PTS field: prefix 0010, markers set.
std::array<uint8_t, 5> PtsField(uint8_t prefix, uint64_t ts) {
    // The markers are the low bits of bytes 0, 2 and 4. They are set before encoding because the
    // tests expect the prefix and the markers to come back as they went in.
    std::array<uint8_t, 5> f{static_cast<uint8_t>(prefix << 4 | 1), 0, 1, 0, 1};
    ts::EncodeTimestampKeeping(f.data(), ts);
    return f;
}

TEST(ShiftPts, MovesTimestampsByTheRestampedClock) {
    orbitrax::PtsShift shift;
    shift.pcrBase = 1000;
    shift.timeBase = orbitrax::TimeBase::For(188, {1, 1});  // 1504 ticks per packet at 27 Mbit/s
    shift.startPacket = 0;
    shift.firstPcrIndex = 10;
    // PCR values count 27 MHz ticks, 300 to one PTS tick. The old clock therefore reads 5000 at
    // packet 10, and a PTS there moves by 1000 - 5000 = -4000.
    shift.firstPcrValue = 5000 * 300;

    struct Case {
        const char* name;
        uint64_t old;
        int64_t packet;
        uint64_t expect;
    } cases[] = {
        {"at the first PCR", 100000, 10, 100000 + 1000 - 5000},
        {"ten packets on: 15040 ticks", 100000, 20, 100000 + 1000 - 5050},
        {"before the first PCR", 100000, 0, 100000 + 1000 - 4949},  // floor of (1500000 - 15040) / 300
        {"wraps below zero", 10, 10, kPtsModulus - 3990},
        {"wraps above 2^33", kPtsModulus - 1, 10, 1000 - 5000 - 1 + kPtsModulus},
    };
    for (const auto& c : cases) {
        auto f = PtsField(0x2, c.old);
        orbitrax::ShiftPts(f.data(), shift, c.packet);
        EXPECT_EQ(ts::DecodeTimestamp(f.data()), c.expect % kPtsModulus) << c.name;
        EXPECT_EQ(f[0] >> 4, 0x2) << c.name;
        EXPECT_EQ(f[0] & 1, 1) << c.name;
        EXPECT_EQ(f[2] & 1, 1) << c.name;
        EXPECT_EQ(f[4] & 1, 1) << c.name;
    }
}

TEST(ShiftPts, TimeBaseOfTheDefaultRateAndPcrWrap) {
    orbitrax::PtsShift shift;
    shift.pcrBase = 0;
    // 204-byte packets at 13.5 Mbit/s: 204 x 8 x 2 = 3264 ticks each.
    shift.timeBase = orbitrax::TimeBase::For(204, {1, 2});
    shift.firstPcrIndex = 0;
    shift.firstPcrValue = kPcrModulus - 3264;  // one packet before the wrap
    // The packet number given to ShiftPts counts from startPacket, while firstPcrIndex counts from
    // the start of the file: -4 + 5 = 1, one packet after the PCR at index 0.
    shift.startPacket = 5;
    auto f = PtsField(0x3, 0);
    orbitrax::ShiftPts(f.data(), shift, -4);  // packet 1 of the file: t wraps to 0
    EXPECT_EQ(ts::DecodeTimestamp(f.data()), 0u);
    EXPECT_EQ(f[0] >> 4, 0x3);
}

TEST(ShiftPesTimestamps, BothPtsAndDtsOrNothing) {
    orbitrax::PtsShift shift;
    shift.pcrBase = 500;
    shift.timeBase = orbitrax::TimeBase::For(188, {1, 1});
    shift.firstPcrValue = 0;

    // 0xC0 announces both a PTS and a DTS, and 10 is the length of the two five-byte fields that
    // follow, so the PTS starts at offset 9 and the DTS at 14.
    std::vector<uint8_t> pes = {0, 0, 1, 0xE0, 0, 0, 0x80, 0xC0, 10};
    auto pts = PtsField(0x3, 9000), dts = PtsField(0x1, 6000);
    pes.insert(pes.end(), pts.begin(), pts.end());
    pes.insert(pes.end(), dts.begin(), dts.end());
    ASSERT_TRUE(orbitrax::ShiftPesTimestamps(pes, shift, 0));
    EXPECT_EQ(ts::DecodeTimestamp(&pes[9]), 9500u);
    EXPECT_EQ(ts::DecodeTimestamp(&pes[14]), 6500u);
    EXPECT_EQ(pes[9] >> 4, 0x3);
    EXPECT_EQ(pes[14] >> 4, 0x1);

    // Not a PES start, no timestamps, header shorter than it says: unchanged.
    std::vector<std::vector<uint8_t>> bad = {
        {0, 0, 2, 0xE0, 0, 0, 0x80, 0x80, 5, 0x21, 0, 1, 0, 1},
        {0, 0, 1, 0xE0, 0, 0, 0x80, 0x00, 0},
        {0, 0, 1, 0xE0, 0, 0, 0x80, 0xC0, 10, 0x31, 0, 1, 0, 1},
        {0, 0, 1, 0xE0},
    };
    for (auto b : bad) {
        auto copy = b;
        // The third entry holds a complete PTS but not the DTS its flags announce. Moving the PTS
        // alone would part the two, so the lengths must be checked before the first byte is
        // written.
        EXPECT_FALSE(orbitrax::ShiftPesTimestamps(b, shift, 0));
        EXPECT_EQ(b, copy);
    }
}

}  // namespace
