#pragma once
// The program clock reference field (ISO/IEC 13818-1 2.4.3.5): a 33-bit base in 90 kHz units, six
// reserved bits and a 9-bit extension in 27 MHz units, six bytes in all. As one number a PCR counts
// 27 MHz ticks, base x 300 + extension, modulo 2^33 x 300.

#include <cstdint>

namespace ts {

constexpr uint64_t kPcrTicksPerBase = 300;
constexpr uint64_t kPcrModulus = (uint64_t{1} << 33) * kPcrTicksPerBase;  // 2 576 980 377 600

inline uint64_t DecodePcr(const uint8_t in[6]) {
    const uint64_t base = (uint64_t{in[0]} << 25) | (uint64_t{in[1]} << 17) | (uint64_t{in[2]} << 9) |
                          (uint64_t{in[3]} << 1) | (in[4] >> 7);
    const uint64_t ext = (uint64_t{in[4] & 1u} << 8) | in[5];
    return base * kPcrTicksPerBase + ext;
}

// The value modulo 2^33 x 300; the reserved bits are written as ones.
inline void EncodePcr(uint64_t ticks, uint8_t out[6]) {
    ticks %= kPcrModulus;
    const uint64_t base = ticks / kPcrTicksPerBase;
    const uint32_t ext = static_cast<uint32_t>(ticks % kPcrTicksPerBase);
    out[0] = static_cast<uint8_t>(base >> 25);
    out[1] = static_cast<uint8_t>(base >> 17);
    out[2] = static_cast<uint8_t>(base >> 9);
    out[3] = static_cast<uint8_t>(base >> 1);
    out[4] = static_cast<uint8_t>(((base & 1) << 7) | 0x7E | (ext >> 8));
    out[5] = static_cast<uint8_t>(ext);
}

// The same, keeping the reserved bits the field had.
inline void EncodePcrKeepingReserved(uint64_t ticks, uint8_t field[6]) {
    const uint8_t reserved = field[4] & 0x7E;
    EncodePcr(ticks, field);
    field[4] = static_cast<uint8_t>((field[4] & 0x81) | reserved);
}

}  // namespace ts
