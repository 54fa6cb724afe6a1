#pragma once
// How the simulated 1394 bus carries a transport stream (IEC 61883-4 over the common isochronous
// packet of IEC 61883-1), and the plug control registers that make its connections (IEC 61883-1
// clause 7).
//
// An isochronous packet's payload opens with the two-quadlet CIP header
//   q0  0 0 | SID (6) | DBS (8) = 6 | FN (2) = 3 | QPC (3) = 0 | SPH (1) = 1 | rsv (2) | DBC (8)
//   q1  1 0 | FMT (6) = 0x20 (MPEG2-TS) | FDF (24) = 0
// followed by whole source packets: a 4-byte source packet header (the 25-bit time stamp of the cycle
// timer: cycle count and offset) and a 188-byte TS packet. A source packet is eight data blocks of six
// quadlets, so DBC advances by 8 per source packet; a packet without data is the header alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hwsim::ieee1394 {

constexpr std::size_t kTsPacket = 188, kSourcePacket = 192, kCipHeader = 8;
constexpr int kBlocksPerSourcePacket = 8;
constexpr uint32_t kFmtMpeg2Ts = 0x20;

// Plug control registers (IEC 61883-1 clause 7): online 31, broadcast 30, point-to-point count 29-24,
// channel 21-16, data rate 15-14 (oPCR; 0 S100, 1 S200, 2 S400); the plug registers' plug count 4-0.
namespace pcr {
constexpr bool Online(uint32_t v) {
    return v >> 31;
}
constexpr bool Broadcast(uint32_t v) {
    return (v >> 30) & 1;
}
constexpr int P2p(uint32_t v) {
    return static_cast<int>((v >> 24) & 0x3F);
}
constexpr int Channel(uint32_t v) {
    return static_cast<int>((v >> 16) & 0x3F);
}
constexpr int Rate(uint32_t v) {
    return static_cast<int>((v >> 14) & 3);
}
constexpr bool Connected(uint32_t v) {
    return Broadcast(v) || P2p(v) > 0;
}
constexpr uint32_t WithP2p(uint32_t v, int n) {
    return (v & ~(0x3Fu << 24)) | (static_cast<uint32_t>(n & 0x3F) << 24);
}
constexpr uint32_t WithChannel(uint32_t v, int c) {
    return (v & ~(0x3Fu << 16)) | (static_cast<uint32_t>(c & 0x3F) << 16);
}
constexpr uint32_t WithRate(uint32_t v, int r) {
    return (v & ~(3u << 14)) | (static_cast<uint32_t>(r & 3) << 14);
}
constexpr int Plugs(uint32_t mpr) {
    return static_cast<int>(mpr & 0x1F);
}
}  // namespace pcr

// The CIP header and payload of one isochronous packet carrying `count` source packets; dbc advances.
std::vector<uint8_t> CipPacket(int sourceId, uint8_t& dbc, const uint8_t* sourcePackets, std::size_t count);

// The receiving side: checks each packet's CIP header and takes its source packets in order. A packet
// that is not MPEG2-TS with source packet headers, or whose DBC does not follow the last one, is counted;
// after a gap the next packet is taken as the new start.
class CipListener {
public:
    // Appends the packet's whole source packets (192 bytes each) to `out`; false when it was refused.
    bool Take(const uint8_t* payload, std::size_t size, std::vector<uint8_t>& out);
    uint64_t Packets() const { return m_packets; }
    uint64_t SourcePackets() const { return m_sourcePackets; }
    uint64_t Refused() const { return m_refused; }
    uint64_t Discontinuities() const { return m_gaps; }

private:
    bool m_started = false;
    uint8_t m_nextDbc = 0;
    uint64_t m_packets = 0, m_sourcePackets = 0, m_refused = 0, m_gaps = 0;
};

// Cuts a byte stream into units of `unit` bytes (188, or 192 for source packets) whose sync byte
// (0x47 at offset 0, or after the 4-byte header) is in place; bytes out of step are skipped.
class UnitCutter {
public:
    explicit UnitCutter(std::size_t unit = kTsPacket) : m_unit(unit) {}
    void SetUnit(std::size_t unit);
    // The whole units the bytes complete, in order.
    void Feed(const uint8_t* data, std::size_t size, std::vector<uint8_t>& units);
    void Clear() { m_partial.clear(); }

private:
    std::size_t m_unit;
    std::vector<uint8_t> m_partial;
};

// A source packet header: the low 25 bits of a cycle time (cycle count 13 bits, offset 12 bits).
std::array<uint8_t, 4> SourcePacketHeader(uint32_t cycleTime);

}  // namespace hwsim::ieee1394
