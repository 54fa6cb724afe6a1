#include "hwsim/SynthDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using hwsim::SynthDecoder;

constexpr uint32_t kLatchRate = 1u << 2;
constexpr uint32_t kLatchReference = 1u << 3;

// Drives offset 12 as the board's serial bus expects it: each bit on bit 1, clocked with bit 0, MSB first,
// then the latch pulse. The mode bits stay on bits 4 to 7 throughout.
void SendWord(SynthDecoder& dec, uint32_t mode, uint64_t word, int bits, uint32_t latch) {
    for (int i = bits - 1; i >= 0; --i) {
        uint32_t data = ((word >> i) & 1) ? 2u : 0u;
        dec.Write(12, mode | data);
        dec.Write(12, mode | data | 1u);
        dec.Write(12, mode | data);
    }
    dec.Write(12, mode | latch);
    dec.Write(12, mode);
}

void Program(SynthDecoder& dec, uint32_t latch, uint32_t mode, uint32_t r, bool p32, uint32_t b, uint32_t a) {
    SendWord(dec, mode, (p32 ? 0x8000u : 0u) | (2 * r + 1), 16, latch);
    SendWord(dec, mode, ((uint64_t(b) << 7) | a) << 1, 19, latch);
}

void SetDivider(SynthDecoder& dec, uint32_t divider) {
    uint32_t negated = (0x10000u - divider) & 0xFFFFu;
    dec.Write(4, negated & 0xFF);
    dec.Write(0, (negated >> 8) & 0xFF);
}

struct Expect {
    uint64_t num, den;
};

// Internal reference; words picked by hand so that the rates are whole numbers of bit/s.
struct InternalCase {
    const char* name;
    uint32_t clockControl, mode, r, b, a, divider;
    Expect rate;
};

TEST(SynthDecoder, InternalReferenceRates) {
    const InternalCase cases[] = {
        // 27e6 / (2*3375) * 27000 = 108 MHz VCO, /2 divider, halved: 27 Mbit/s
        {"high band halved", 96, 0xB0, 3375, 421, 56, 2, {27000000, 1}},
        // 67.5 MHz VCO, /5, not halved: 13.5 Mbit/s
        {"low band direct", 32, 0xD0, 4000, 312, 32, 5, {13500000, 1}},
        // 120 MHz VCO on the divide-by-8 path, /1, times 8, halved: 480 Mbit/s
        {"divide-by-8 path", 0xD0, 0xB0, 3375, 468, 48, 1, {480000000, 1}},
        // 4000 Hz * (64*300+7) = 76.828 MHz, /3, halved: 12.804666.. Mbit/s, kept exact
        {"non-integer", 96, 0xD0, 3375, 300, 7, 3, {38414000, 3}},
    };
    for (const auto& c : cases) {
        SynthDecoder dec;
        dec.Write(8, c.clockControl);
        SetDivider(dec, c.divider);
        Program(dec, kLatchRate, c.mode, c.r, false, c.b, c.a);
        uint64_t num = 0, den = 0;
        ASSERT_TRUE(dec.OutputBitRate(num, den)) << c.name;
        EXPECT_EQ(num, c.rate.num) << c.name;
        EXPECT_EQ(den, c.rate.den) << c.name;
        EXPECT_EQ(dec.Divider(), c.divider) << c.name;
        EXPECT_TRUE(dec.ReferenceLocked()) << c.name;
    }
}

// Each fault of the programming leaves the board without a usable rate.
TEST(SynthDecoder, FaultyProgrammingGivesNoRate) {
    struct Fault {
        const char* name;
        uint32_t clockControl, mode, divider;
        int rBits;  // bits actually clocked for the R word
    };
    // Good baseline: 96, 0xB0, 108 MHz VCO, divider 2, 16-bit R word.
    const Fault faults[] = {
        {"R word one bit short", 96, 0xB0, 2, 15},
        {"wrong VCO band", 96, 0xD0, 2, 16},
        {"no divider", 96, 0xB0, 0, 16},
        {"range field cleared", 0x40, 0xB0, 2, 16},
        {"bit 7 without the divide-by-8 path", 0xE0, 0xB0, 2, 16},
        {"half of the crystal select", 96, 0x30, 2, 16},
        {"external reference with none selected", 96, 0x20, 2, 16},
        {"unknown clock path", 0x61, 0xB0, 2, 16},
    };
    for (const auto& f : faults) {
        SynthDecoder dec;
        dec.Write(8, f.clockControl);
        SetDivider(dec, f.divider);
        SendWord(dec, f.mode, 2 * 3375 + 1, f.rBits, kLatchRate);
        SendWord(dec, f.mode, ((uint64_t(421) << 7) | 56) << 1, 19, kLatchRate);
        uint64_t num = 0, den = 0;
        EXPECT_FALSE(dec.OutputBitRate(num, den)) << f.name;
    }
}

TEST(SynthDecoder, NothingWrittenGivesNoRate) {
    SynthDecoder dec;
    uint64_t num = 0, den = 0;
    EXPECT_FALSE(dec.OutputBitRate(num, den));
}

// A garbled latch spoils the part until both words come again.
TEST(SynthDecoder, RewriteAfterGarbledLatchRecovers) {
    SynthDecoder dec;
    dec.Write(8, 96);
    SetDivider(dec, 2);
    Program(dec, kLatchRate, 0xB0, 3375, false, 421, 56);
    SendWord(dec, 0xB0, 0x1234, 13, kLatchRate);
    uint64_t num = 0, den = 0;
    EXPECT_FALSE(dec.OutputBitRate(num, den));
    EXPECT_TRUE(dec.RateSynth().garbled);
    Program(dec, kLatchRate, 0xB0, 3375, false, 421, 56);
    ASSERT_TRUE(dec.OutputBitRate(num, den));
    EXPECT_EQ(num, 27000000u);
    EXPECT_EQ(den, 1u);
}

// External references: the table's words give 27 MHz to the rate synthesiser; a drifting input moves the
// output rate in proportion and, far enough, unlocks the reference.
TEST(SynthDecoder, ExternalReferenceFollowsInputFrequency) {
    struct Ref {
        uint32_t r, b, a;
        uint64_t nominalNum, nominalDen;
    };
    const Ref refs[] = {{125, 42, 6, 10000000, 1}, {350, 43, 24, 27000000, 1}, {128, 53, 5, 512000000, 63}};
    for (const auto& ref : refs) {
        SynthDecoder dec;
        dec.Write(8, 100);
        SetDivider(dec, 2);
        Program(dec, kLatchReference, 0x60, ref.r, true, ref.b, ref.a);
        Program(dec, kLatchRate, 0x20, 3375, false, 421, 56);
        uint64_t num = 0, den = 0;
        ASSERT_TRUE(dec.OutputBitRate(num, den)) << ref.r;
        EXPECT_EQ(num, 27000000u);
        EXPECT_EQ(den, 1u);
        EXPECT_TRUE(dec.ReferenceLocked());

        // +10 ppm at the input: +10 ppm at the output, exactly.
        dec.SetReferenceInput(ref.nominalNum * 100001, ref.nominalDen * 100000);
        ASSERT_TRUE(dec.OutputBitRate(num, den));
        EXPECT_EQ(num, 27000270u);
        EXPECT_EQ(den, 1u);
        EXPECT_TRUE(dec.ReferenceLocked());

        dec.SetReferenceInput(ref.nominalNum * 10002, ref.nominalDen * 10000);
        EXPECT_FALSE(dec.ReferenceLocked());
    }
}

TEST(SynthDecoder, UnknownExternalReferenceWordsNeedAnInputFrequency) {
    SynthDecoder dec;
    dec.Write(8, 100);
    SetDivider(dec, 2);
    Program(dec, kLatchReference, 0x60, 126, true, 42, 6);  // not a reference the board knows
    Program(dec, kLatchRate, 0x20, 3375, false, 421, 56);
    uint64_t num = 0, den = 0;
    EXPECT_FALSE(dec.OutputBitRate(num, den));
    dec.SetReferenceInput(10000000 * 126, 125);
    ASSERT_TRUE(dec.OutputBitRate(num, den));
    EXPECT_EQ(num, 27000000u);
    EXPECT_EQ(den, 1u);
}

// With an external parallel or serial clock the board plays at eight times the byte clock; without a set
// input, that is the byte clock the reference words lock to 54 MHz.
TEST(SynthDecoder, ExternalByteClockPaths) {
    for (uint32_t control : {198u, 139u}) {
        SynthDecoder dec;
        dec.Write(8, control);
        // 2.5 MHz / 100 / 2 * (64*67+32) = 54 MHz
        Program(dec, kLatchReference, 0x60, 100, false, 67, 32);
        uint64_t num = 0, den = 0;
        ASSERT_TRUE(dec.OutputBitRate(num, den)) << control;
        EXPECT_EQ(num, 20000000u);
        EXPECT_EQ(den, 1u);
        EXPECT_TRUE(dec.ReferenceLocked());
        dec.SetReferenceInput(2400000, 1);
        ASSERT_TRUE(dec.OutputBitRate(num, den));
        EXPECT_EQ(num, 19200000u);
        EXPECT_FALSE(dec.ReferenceLocked());
    }
}

}  // namespace
