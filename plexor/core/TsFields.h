#pragma once
// The few TS packet and PSI section fields Plexor's file probe reads (ISO/IEC 13818-1 2.4.3.2,
// 2.4.3.4, 2.4.4), over the first 188 bytes of a packet: the names its probe uses, read through the
// shared TS primitives.

#include <cstdint>
#include <span>

#include "ts/PacketView.h"
#include "ts/Section.h"

namespace plexor::tsf {

inline constexpr uint8_t kSyncByte = ts::kSyncByte;
inline constexpr int kTsPacket = static_cast<int>(ts::kPacketSize);
inline constexpr uint16_t kNullPid = ts::kNullPid;

inline ts::PacketView View(const uint8_t* p) { return ts::PacketView(std::span<const uint8_t>(p, ts::kPacketSize)); }
inline uint16_t Pid(const uint8_t* p) { return View(p).Pid(); }
inline bool PayloadUnitStart(const uint8_t* p) { return View(p).PayloadUnitStart(); }
inline bool HasAdaptationField(const uint8_t* p) { return View(p).HasAdaptationField(); }
inline bool HasPayload(const uint8_t* p) { return View(p).HasPayload(); }

// Offset of the payload in the packet, or -1 when it has none (or its adaptation field overruns it).
inline int PayloadOffset(const uint8_t* p) {
    const ts::PacketView v = View(p);
    if (!v.HasPayload()) return -1;
    const std::size_t at = v.PayloadOffset();
    return at < ts::kPacketSize ? static_cast<int>(at) : -1;
}

// Adaptation field with room for a PCR and its PCR flag set.
inline bool HasPcr(const uint8_t* p) { return View(p).HasPcr(); }
// base * 300 + extension, in periods of 27 MHz.
inline uint64_t ReadPcr(const uint8_t* p) { return View(p).Pcr(); }

// PSI section header (2.4.4.10): table_id, then a 12-bit section_length counted from byte 3.
inline constexpr int kSectionHeader = static_cast<int>(ts::kSectionHeaderBytes);
inline uint32_t SectionLength(const uint8_t* s) { return ts::SectionLength(s); }
inline uint16_t Be16(const uint8_t* b) { return static_cast<uint16_t>((b[0] << 8) | b[1]); }
inline uint16_t Pid13(const uint8_t* b) { return Be16(b) & 0x1FFF; }
inline uint16_t Length12(const uint8_t* b) { return Be16(b) & 0x0FFF; }

inline constexpr uint8_t kPatTableId = 0x00;
inline constexpr uint8_t kPmtTableId = 0x02;
inline constexpr uint8_t kCaDescriptor = 0x09;
// ARIB STD-B10 hierarchical transmission descriptor; bit 0 of its first byte is the quality level.
inline constexpr uint8_t kHierarchicalTransmissionDescriptor = 0xC0;

}  // namespace plexor::tsf
