#pragma once
// Small builders for test streams: sections with their CRC, packets, files of packet units.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orbitrax::analysis::test {

using Bytes = std::vector<uint8_t>;
using Packet = std::array<uint8_t, 188>;

uint32_t Crc32Mpeg2(const uint8_t* data, size_t size);

// A long-form section: table id, table id extension, version, current_next, body, CRC.
Bytes Section(uint8_t tableId, uint16_t extension, uint8_t version, const Bytes& body, bool current = true);

struct Es {
    uint8_t streamType;
    uint16_t pid;
    std::vector<uint16_t> caPids = {};
};
Bytes PatSection(uint16_t tsId, const std::vector<std::pair<uint16_t, uint16_t>>& programs, uint8_t version = 0);
Bytes PmtSection(uint16_t program, uint16_t pcrPid, const std::vector<Es>& streams, uint8_t version = 0,
                 const std::vector<uint16_t>& programCa = {});

// Header bytes of one packet: payload only unless an adaptation field is asked for.
Packet MakePacket(uint16_t pid, bool unitStart, uint8_t cc, uint8_t scrambling = 0);
// A packet whose adaptation field carries a PCR (27 MHz value); payloadAfter keeps payload room.
Packet PcrPacket(uint16_t pid, uint8_t cc, uint64_t pcr27, bool withPayload = false);
Packet NullPacket();
// Cuts a section (or several, concatenated) into packets with pointer field 0 and 0xFF stuffing.
std::vector<Packet> Packetize(uint16_t pid, const Bytes& sections, uint8_t& cc);

// A growing stream of packets.
struct Stream {
    std::vector<Packet> packets;
    uint8_t cc[8192] = {};

    void Add(const Packet& p) { packets.push_back(p); }
    void AddSection(uint16_t pid, const Bytes& section);
    void AddPes(uint16_t pid, bool unitStart = true, uint8_t scrambling = 0);
    void AddPcr(uint16_t pid, uint64_t pcr27, bool withPayload = false);
    void AddNulls(int count);
    // Bytes of the stream in units of unitSize (extra bytes filled with `fill`), after `lead` junk bytes.
    Bytes Units(size_t unitSize = 188, uint8_t fill = 0, size_t lead = 0) const;
};

// A file that removes itself.
class TempFile {
public:
    explicit TempFile(const Bytes& content, const std::string& suffix = ".ts");
    explicit TempFile(const std::string& suffix = ".ts");  // no file yet
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return m_path; }
    void Write(const Bytes& content) const;

private:
    std::string m_path;
};

// Writes `bits` bits of value at bit position pos (MSB first).
void PutBits(Bytes& out, size_t pos, unsigned bits, uint32_t value);

}  // namespace orbitrax::analysis::test

namespace orbitrax::analysis::test {

// ISDB-T broadcast TS in 204-byte units: ISDB-T information bytes 188..191 on every unit (TMCC
// identifier in the top bits of byte 188), an IIP on iipPid every iipEvery units, the frame-head
// flag on unit frameHead. iip holds the 20 bytes from packet offset 4.
struct IsdbtSpec {
    int units = 200;
    uint8_t tmccIdentifier = 2;
    uint16_t iipPid = 0x1FF0;
    int iipEvery = 10;
    int frameHead = 5;
    Bytes iip = Bytes(20, 0);
};
Bytes IsdbtIip(uint8_t mode, uint8_t guard, bool partial, uint8_t emergency = 0);
Bytes IsdbtFile(const IsdbtSpec& spec, const Stream* content = nullptr);

// S-TMCC: 204-byte units, frame mark every `period` units, super-frame mark every 8 periods from
// unit `firstSuperFrame`, the same record bytes 189..195 everywhere.
Bytes StmccFile(int units, int period, int firstSuperFrame, const Bytes& record7, const Stream* content = nullptr);

// M-TMCC: 48-unit frames of 204 bytes whose first bytes are 0x1B 0x95, eight TMCC bytes, 0xA3 0x40,
// then 0x47; tmcc64 gives the TMCC bytes of eight frames; the file starts `skipUnits` into a frame.
Bytes MtmccFile(int frames, const Bytes& tmcc64, int skipUnits = 0);

}  // namespace orbitrax::analysis::test
