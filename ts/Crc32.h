#pragma once
// CRC-32 of MPEG-2 sections (ISO/IEC 13818-1, annex A): polynomial 0x04C11DB7, initial 0xFFFFFFFF, no
// reflection, no final inversion. A section with its CRC appended checks to 0.

#include <cstddef>
#include <cstdint>
#include <span>

namespace ts {

uint32_t Crc32Mpeg(std::span<const uint8_t> data);

// Writes the CRC of the first `bodyLength` bytes big-endian right after them; false if it does not fit.
bool WriteSectionCrc(std::span<uint8_t> section, std::size_t bodyLength);

}  // namespace ts
