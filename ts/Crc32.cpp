/*
 * Computes the CRC a byte at a time from a 256-entry table built at compile time, and appends it
 * to sections.
 */
#include "ts/Crc32.h"

#include <array>

namespace ts {

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        // Entry 1 shifts its bit to the top in seven steps, and the eighth yields 0x04C11DB7.
        for (int b = 0; b < 8; ++b) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
        t[i] = c;
    }
    return t;
}

constexpr auto kTable = MakeTable();

}  // namespace

uint32_t Crc32Mpeg(std::span<const uint8_t> data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data) crc = (crc << 8) ^ kTable[((crc >> 24) ^ byte) & 0xFF];
    return crc;
}

bool WriteSectionCrc(std::span<uint8_t> section, std::size_t bodyLength) {
    // The order matters: checking bodyLength first keeps the unsigned subtraction from wrapping.
    if (bodyLength > section.size() || section.size() - bodyLength < 4) return false;
    uint32_t crc = Crc32Mpeg(section.first(bodyLength));
    section[bodyLength] = static_cast<uint8_t>(crc >> 24);
    section[bodyLength + 1] = static_cast<uint8_t>(crc >> 16);
    section[bodyLength + 2] = static_cast<uint8_t>(crc >> 8);
    section[bodyLength + 3] = static_cast<uint8_t>(crc);
    return true;
}

}  // namespace ts
