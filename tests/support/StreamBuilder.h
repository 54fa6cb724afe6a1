#pragma once
// Builders of transport streams for the tests, the benchmarks and the fuzz targets: packets with their
// header, a PCR or a PES start with PTS/DTS; long-form sections with their CRC (PAT, PMT, any table) and
// the packets that carry them; a growing stream of packets; a whole programme at a given rate. Every
// field is written through the ts primitives, so a builder and the code under test share the codecs
// and differ only in what they put together.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;
using Packet = std::array<uint8_t, 188>;

// ---- Packets ----
// Payload only, `fill` after the header.
Packet MakePacket(uint16_t pid, bool unitStart, uint8_t cc, uint8_t scrambling = 0, uint8_t fill = 0xFF);
// An adaptation field with a PCR (27 MHz ticks): of 7 bytes before the payload, or filling the packet.
Packet PcrPacket(uint16_t pid, uint8_t cc, uint64_t pcr27, bool withPayload = false, uint8_t fill = 0xFF);
// PID 0x1FFF, as the instrument sends them.
Packet NullPacket();
// A PES header with a PTS, and a DTS after it when given (prefixes 3 and 1, or 2 for the PTS alone).
Bytes PesHeader(uint8_t streamId, uint64_t pts, std::optional<uint64_t> dts = std::nullopt);
// A unit-start packet whose payload begins with that header.
Packet PesPacket(uint16_t pid, uint8_t cc, uint8_t streamId, uint64_t pts,
                 std::optional<uint64_t> dts = std::nullopt, uint8_t fill = 0xFF);
Bytes Join(const std::vector<Packet>& packets);

// ---- Sections ----
// A long-form section: table id, table id extension, version, current_next, body, CRC-32.
Bytes Section(uint8_t tableId, uint16_t extension, uint8_t version, const Bytes& body, bool current = true);
// Programmes as (number, PMT PID); number 0 names the NIT PID.
Bytes PatSection(uint16_t tsId, const std::vector<std::pair<uint16_t, uint16_t>>& programs,
                 uint8_t version = 0);
struct Es {
    uint8_t streamType;
    uint16_t pid;
    std::vector<uint16_t> caPids = {};
};
Bytes PmtSection(uint16_t program, uint16_t pcrPid, const std::vector<Es>& streams, uint8_t version = 0,
                 const std::vector<uint16_t>& programCa = {});
// Cuts sections (one, or several concatenated) into packets: pointer field 0, 0xFF stuffing.
std::vector<Packet> Packetize(uint16_t pid, const Bytes& sections, uint8_t& cc);

// ---- Streams ----
struct Stream {
    std::vector<Packet> packets;
    uint8_t cc[8192] = {};

    void Add(const Packet& p) { packets.push_back(p); }
    void AddSection(uint16_t pid, const Bytes& section);
    // A payload packet; a unit start begins a video PES (00 00 01 E0).
    void AddPes(uint16_t pid, bool unitStart = true, uint8_t scrambling = 0);
    // A packet without payload does not advance the continuity counter.
    void AddPcr(uint16_t pid, uint64_t pcr27, bool withPayload = false);
    void AddNulls(int count);
    // The packets in units of unitSize (extra bytes `fill`), after `lead` junk bytes.
    Bytes Units(size_t unitSize = 188, uint8_t fill = 0, size_t lead = 0) const;
};

// One programme (PAT on PID 0 and PMT on 0x100 every 50 packets, every other packet video on 0x101 with a
// PCR) whose PCRs count `mbps`, in units of unitSize, cut to `bytes`.
Bytes ProgrammeAtRate(size_t bytes, double mbps, size_t unitSize = 188);

// Writes `bits` bits of value at bit position pos (MSB first), growing `out` as needed.
void PutBits(Bytes& out, size_t pos, unsigned bits, uint32_t value);

// ---- Faults ----
// Header shapes that leave a packet starting a section (pointer field 0 at byte 4) with no section start:
// each spoils the packet in one way, none reaches past it.
struct SectionHeaderFault {
    const char* name;
    void (*spoil)(Packet& p);
};
std::span<const SectionHeaderFault> SectionHeaderFaults();

}  // namespace test
