#pragma once
// Catalogues of the analysis: entry type names, PMT stream_type mapping, ISDB-S modulation texts.

#include <cstdint>
#include <string>

#include "ts/StreamType.h"

namespace orbitrax::analysis {

// Name of an entry type code; codes without a name read "#%04x" (the root reads "#2714").
std::string TypeName(uint16_t type);

// PMT stream_type to entry type (ISO/IEC 13818-1 table 2-34; AC-3 and PIT under ATSC A/53, A/65).
uint16_t MapStreamType(uint8_t streamType, ts::StreamType standard);

// ISDB-S transmission-mode code as shown, with its trailing "/" (ARIB STD-B20).
const char* ModulationText(uint8_t code);

}  // namespace orbitrax::analysis
