#pragma once
// The few TS packet and PSI section fields Plexor's file probe reads (ISO/IEC 13818-1 2.4.3.2,
// 2.4.3.4, 2.4.4), over the first 188 bytes of a packet. Kept in one place so that they can move to
// the shared TS primitives in one piece.

#include <cstdint>

namespace plexor::tsf {

inline constexpr uint8_t kSyncByte = 0x47;
inline constexpr int kTsPacket = 188;
inline constexpr uint16_t kNullPid = 0x1FFF;

inline uint16_t Pid(const uint8_t* p) { return static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]); }
inline bool PayloadUnitStart(const uint8_t* p) { return (p[1] & 0x40) != 0; }
inline bool HasAdaptationField(const uint8_t* p) { return (p[3] & 0x20) != 0; }
inline bool HasPayload(const uint8_t* p) { return (p[3] & 0x10) != 0; }

// Offset of the payload in the packet, or -1 when it has none (or its adaptation field overruns it).
inline int PayloadOffset(const uint8_t* p) {
    if (!HasPayload(p)) return -1;
    const int at = HasAdaptationField(p) ? 5 + p[4] : 4;
    return at < kTsPacket ? at : -1;
}

// Adaptation field with room for a PCR and its PCR flag set.
inline bool HasPcr(const uint8_t* p) { return HasAdaptationField(p) && p[4] >= 7 && (p[5] & 0x10) != 0; }
// base * 300 + extension, in periods of 27 MHz.
inline uint64_t ReadPcr(const uint8_t* p) {
    const uint64_t base = (uint64_t(p[6]) << 25) | (uint64_t(p[7]) << 17) | (uint64_t(p[8]) << 9) |
                          (uint64_t(p[9]) << 1) | (p[10] >> 7);
    return base * 300 + ((uint64_t(p[10] & 1) << 8) | p[11]);
}

// PSI section header (2.4.4.10): table_id, then a 12-bit section_length counted from byte 3.
inline constexpr int kSectionHeader = 3;
inline uint32_t SectionLength(const uint8_t* s) { return ((s[1] & 0x0F) << 8) | s[2]; }
inline uint16_t Be16(const uint8_t* b) { return static_cast<uint16_t>((b[0] << 8) | b[1]); }
inline uint16_t Pid13(const uint8_t* b) { return Be16(b) & 0x1FFF; }
inline uint16_t Length12(const uint8_t* b) { return Be16(b) & 0x0FFF; }

inline constexpr uint8_t kPatTableId = 0x00;
inline constexpr uint8_t kPmtTableId = 0x02;
inline constexpr uint8_t kCaDescriptor = 0x09;
// ARIB STD-B10 hierarchical transmission descriptor; bit 0 of its first byte is the quality level.
inline constexpr uint8_t kHierarchicalTransmissionDescriptor = 0xC0;

}  // namespace plexor::tsf
