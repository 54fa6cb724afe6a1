#pragma once
// Service and provider names of the programmes, for the command line: the service descriptor of the DVB
// SDT (ETSI EN 300 468 5.2.3, 6.2.33) and the short channel name of the ATSC VCT (A/65 6.3). The
// instrument's own tree does not show them; the command line prints them next to their programmes.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "ts/StreamType.h"

namespace orbitrax::analysis {

class PacketReader;

struct ServiceName {
    std::optional<std::string> service;   // UTF-8
    std::optional<std::string> provider;  // UTF-8; the VCT has none
};

// DVB text (EN 300 468 annex A) to UTF-8: the character-table byte is read, control codes dropped,
// the default table and ISO/IEC 8859 tables taken byte for byte as Latin-1. ARIB text (STD-B24 8-unit
// code) is not decoded: under ARIB a name that is not plain ASCII is left out (nullopt).
std::optional<std::string> DecodeSiText(std::span<const uint8_t> text, ts::StreamType standard);

class ServiceNames {
public:
    explicit ServiceNames(ts::StreamType standard) : m_standard(standard) {}

    // One TS packet (its first 188 bytes); SDT actual (PID 0x11, table 0x42) and VCT (PID 0x1FFB,
    // tables 0xC8, 0xC9) sections are reassembled and read.
    void AddPacket(std::span<const uint8_t, 188> packet);
    // A whole section (for tests and for callers that reassemble themselves).
    void AddSection(std::span<const uint8_t> section);

    // By program number (service_id of the SDT, program_number of the VCT).
    const std::map<uint16_t, ServiceName>& Names() const { return m_names; }

private:
    struct Assembly {
        std::string bytes;
        uint8_t nextCc = 0;
        bool active = false;
    };
    void Continue(Assembly& a, std::span<const uint8_t> payload);
    void ReadSdt(std::span<const uint8_t> s);
    void ReadVct(std::span<const uint8_t> s);

    ts::StreamType m_standard;
    Assembly m_sdt, m_vct;
    std::map<uint16_t, ServiceName> m_names;
};

// Reads the names from the first `packets` units of the reader (rewound first).
std::map<uint16_t, ServiceName> ReadServiceNames(PacketReader& reader, int64_t packets, ts::StreamType standard);

}  // namespace orbitrax::analysis
