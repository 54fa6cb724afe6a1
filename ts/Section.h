#pragma once
// Section framing (ISO/IEC 13818-1 2.4.4): the pointer field of a packet that starts a section, the
// 12-bit section_length and the version of a long-form section header.

#include <cstddef>
#include <cstdint>
#include <span>

#include "ts/PacketView.h"

namespace ts {

constexpr std::size_t kSectionHeaderBytes = 3;  // table_id and the two bytes that hold section_length
constexpr uint8_t kStuffingTableId = 0xFF;

// section_length of the header at `header` (its bytes 1 and 2).
inline uint16_t SectionLength(const uint8_t* header) {
    return static_cast<uint16_t>(((header[1] & 0x0F) << 8) | header[2]);
}
// The whole section: the three header bytes and section_length more.
inline std::size_t SectionTotal(const uint8_t* header) { return kSectionHeaderBytes + SectionLength(header); }
// version_number of a long-form header (byte 5).
inline uint8_t SectionVersion(const uint8_t* header) { return static_cast<uint8_t>((header[5] >> 1) & 0x1F); }

// Offset of the first section that starts in the packet at the front of `bytes` (payload unit start,
// after the adaptation field and the pointer field), or -1 when none starts within its first 188 bytes.
// A span shorter than a packet (a packet's head) is searched as far as it goes.
inline int SectionStart(std::span<const uint8_t> bytes) {
    const std::size_t size = bytes.size() < kPacketSize ? bytes.size() : kPacketSize;
    if (size < 5 || bytes[0] != kSyncByte || !(bytes[1] & 0x40)) return -1;
    const auto control = static_cast<AdaptationFieldControl>((bytes[3] >> 4) & 3);
    if (control == AdaptationFieldControl::Reserved || control == AdaptationFieldControl::AdaptationOnly) return -1;
    const std::size_t pointer = control == AdaptationFieldControl::Both ? 5u + bytes[4] : 4u;
    if (pointer >= size) return -1;
    const std::size_t start = pointer + 1 + bytes[pointer];
    return start < size ? static_cast<int>(start) : -1;
}

}  // namespace ts
