#pragma once
// Decoders of the Japanese transmission-control information carried beside the TS packets.

#include <cstddef>
#include <cstdint>

#include "orbitrax/analysis/AnalysisTypes.h"

namespace orbitrax::analysis {

// ISDB-T information packet: the 20 bytes from packet offset 4 (IIP_packet_pointer, then the
// modulation control configuration information of ARIB STD-B31 / TR-B14). Fills the current and
// next configuration and the emergency-alarm flag; leaves the other fields of info alone.
void DecodeIip(const uint8_t* bytes20, IsdbtInfo& info);

// ISDB-S TMCC information (ARIB STD-B20), the first 48 bytes of what M-TMCC carries.
void DecodeTmcc(const uint8_t* bytes48, TmccSummary& tmcc);

// Rebuilds the per-TS records (slot counts, modulations, number of TS) from the decoded fields.
void BuildTsSlotRecords(TmccSummary& tmcc);

// S-TMCC record, bytes 188 to 195 of a 204-byte unit: a summary with one TS.
void DecodeStmccRecord(const uint8_t* bytes8, TmccSummary& tmcc);

// Packets per OFDM frame: 2 x B x M for the guard code and mode (ARIB STD-B31).
uint32_t IsdbtFrameLength(uint8_t mode, uint8_t guardCode);

}  // namespace orbitrax::analysis
