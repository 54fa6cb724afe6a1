#pragma once
// What kind of data file a stream is, as the instrument numbers it: 0 to 3 are also the standards whose
// service information the analysis reads (MPEG-2 systems alone, DVB, ARIB, ATSC); 4 to 8 are the forms
// the probe recognises by their units. The numbers are stored in preset files.

#include <cstdint>
#include <string>

namespace ts {

enum class StreamType : int16_t {
    Mpeg2 = 0,
    Dvb = 1,
    Arib = 2,
    Atsc = 3,
    MTmcc = 4,
    STmcc = 5,
    NonTs = 6,
    IsdbT = 7,
    PartialTs = 8,  // 192-byte units
};

constexpr int kStreamTypeCount = 9;

// MPEG2, DVB, ARIB or ATSC: a standard the analysis can be asked to read.
constexpr bool IsStandard(StreamType t) {
    return t >= StreamType::Mpeg2 && t <= StreamType::Atsc;
}

// "MPEG2", "DVB", "ARIB", "ATSC", "M-TMCC", "S-TMCC", "NON TS", "ISDB-T", "PartialTS"; nullptr for a
// number outside them.
const char* StreamTypeName(StreamType type);
// The same, and "#%d" for any other number.
std::string StreamTypeLabel(StreamType type);

}  // namespace ts
