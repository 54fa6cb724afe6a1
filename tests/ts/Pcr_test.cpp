/*
 * Compares encoded PCR fields with exact bytes, decodes them again, and checks that the variant
 * for existing fields leaves the six reserved bits alone.
 */
#include "ts/Pcr.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Bytes6 = std::array<uint8_t, 6>;

TEST(PcrField, EncodingOfBaseExtensionAndReservedBits) {
    // 299 is base 0 and extension 0x12B, whose ninth bit goes into bit 0 of the fifth byte: 0x7F,
    // 0x2B. At 300 the extension returns to 0 and the base becomes 1, its lowest bit being bit 7
    // of that byte: 0xFE.
    struct Case {
        uint64_t value;
        Bytes6 bytes;
    } cases[] = {
        {0, {0, 0, 0, 0, 0x7E, 0}},
        {299, {0, 0, 0, 0, 0x7F, 0x2B}},
        {300, {0, 0, 0, 0, 0xFE, 0}},
        {(uint64_t(1) << 32) * 300 + 256, {0x80, 0, 0, 0, 0x7F, 0x00}},
        {ts::kPcrModulus - 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x2B}},
    };
    for (const auto& c : cases) {
        Bytes6 out{};
        ts::EncodePcr(c.value, out.data());
        EXPECT_EQ(out, c.bytes) << c.value;
        EXPECT_EQ(ts::DecodePcr(out.data()), c.value);
        // The value is taken modulo 2^33 x 300.
        ts::EncodePcr(c.value + 2 * ts::kPcrModulus, out.data());
        EXPECT_EQ(out, c.bytes) << c.value;
    }
}

TEST(PcrField, KeepingTheReservedBitsChangesOnlyTheValue) {
    for (const uint8_t reserved : {0x00, 0x2A, 0x7E}) {
        Bytes6 field{0, 0, 0, 0, reserved, 0};
        ts::EncodePcrKeepingReserved(ts::kPcrModulus - 1, field.data());
        EXPECT_EQ(field[4] & 0x7E, reserved);
        EXPECT_EQ(ts::DecodePcr(field.data()), ts::kPcrModulus - 1);
        // The extension of 77 fits in eight bits, so bit 0 of field[4] must now drop back to 0
        // beside the reserved bits.
        ts::EncodePcrKeepingReserved(300 * 12345 + 77, field.data());
        EXPECT_EQ(field[4] & 0x7E, reserved);
        EXPECT_EQ(ts::DecodePcr(field.data()), 300u * 12345 + 77);
    }
}

}  // namespace
