#pragma once
// The parts of a PES packet header that restamping touches (ISO/IEC 13818-1 2.4.3.6, 2.4.3.7): the start
// code, the stream ids whose packets carry no timestamps, and the PTS and DTS fields, 33-bit counts of
// 90 kHz in five bytes (a 4-bit prefix, then 3 + 15 + 15 bits, each part followed by a marker bit).

#include <cstddef>
#include <cstdint>
#include <span>

namespace ts {

constexpr uint64_t kPtsModulus = uint64_t{1} << 33;
// Offsets in the PES packet of the PTS and, after it, the DTS.
constexpr std::size_t kPesPtsOffset = 9;
constexpr std::size_t kPesDtsOffset = 14;

// packet_start_code_prefix 00 00 01 and a stream id: at least four bytes.
inline bool IsPesStart(std::span<const uint8_t> pes) {
    return pes.size() >= 4 && pes[0] == 0 && pes[1] == 0 && pes[2] == 1;
}

// Table 2-21's stream ids whose PES packets have no optional header (so no PTS or DTS): program stream
// map, padding, private stream 2, ECM, EMM, DSM-CC, H.222.1 type E and the program stream directory.
inline bool StreamIdCarriesTimestamps(uint8_t streamId) {
    switch (streamId) {
        case 0xBC: case 0xBE: case 0xBF: case 0xF0: case 0xF1: case 0xF2: case 0xF8: case 0xFF:
            return false;
        default:
            return true;
    }
}

// Which timestamps a PES header holds within the bytes given: the '10' marker of the optional header,
// PTS_DTS_flags 2 (PTS) or 3 (PTS and DTS), a PES_header_data_length that covers them, and all of
// their bytes in the span. The stream id is not looked at.
struct PesTimestamps {
    bool pts = false;
    bool dts = false;
};
inline PesTimestamps FindPesTimestamps(std::span<const uint8_t> pes) {
    if (pes.size() < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1) return {};
    if ((pes[6] & 0xC0) != 0x80) return {};
    const unsigned flags = pes[7] >> 6;
    if (flags < 2) return {};
    const std::size_t need = kPesPtsOffset + (flags == 3 ? 10 : 5);
    if (pes.size() < need || pes[8] < need - kPesPtsOffset) return {};
    return {true, flags == 3};
}

inline uint64_t DecodeTimestamp(const uint8_t in[5]) {
    return (uint64_t((in[0] >> 1) & 0x07) << 30) | (uint64_t{in[1]} << 22) | (uint64_t(in[2] >> 1) << 15) |
           (uint64_t{in[3]} << 7) | (in[4] >> 1);
}

// Writes the timestamp (modulo 2^33) and keeps the prefix and marker bits as they were.
inline void EncodeTimestampKeeping(uint8_t field[5], uint64_t ts) {
    ts %= kPtsModulus;
    field[0] = static_cast<uint8_t>((field[0] & 0xF1) | ((ts >> 29) & 0x0E));
    field[1] = static_cast<uint8_t>(ts >> 22);
    field[2] = static_cast<uint8_t>((field[2] & 0x01) | ((ts >> 14) & 0xFE));
    field[3] = static_cast<uint8_t>(ts >> 7);
    field[4] = static_cast<uint8_t>((field[4] & 0x01) | ((ts << 1) & 0xFE));
}

// A whole field: the 4-bit prefix (2 PTS alone, 3 PTS before a DTS, 1 DTS), the value, the markers.
inline void EncodeTimestamp(uint8_t field[5], unsigned prefix, uint64_t ts) {
    field[0] = static_cast<uint8_t>((prefix << 4) | 1);
    field[2] = 1;
    field[4] = 1;
    EncodeTimestampKeeping(field, ts);
}

}  // namespace ts
