#pragma once
// The file probe: packet size and start, and recognition of the ISDB formats (M-TMCC, S-TMCC,
// ISDB-T broadcast TS with an IIP).

#include <cstddef>
#include <cstdint>
#include <string>

#include "orbitrax/analysis/AnalysisTypes.h"
#include "orbitrax/analysis/PacketReader.h"

namespace orbitrax::analysis {

enum ProbeCode : int {
    kProbeTs = 0,
    kProbeMtmcc = 4,
    kProbeStmcc = 5,
    kProbeNoPacketSize = 6,
    kProbeIsdbt = 7,
};

constexpr size_t kSearchLength = 9792;

// Packet size in a memory block: returns the offset of the first sync byte of a run of five units,
// with the size in *packetSize, or -1. The live monitor hands in 4,096-byte blocks.
int DetectPacketSizeInBlock(const uint8_t* block, size_t length, uint16_t* packetSize);

// Packet size in a file: 1 with packetSize and startOffset in summary (reader rewound there),
// kErrNoPacketSize when no run of five sync bytes begins within searchLength, kErrRead on error.
int DetectPacketSize(PacketReader& reader, size_t searchLength, AnalysisSummary& summary);

struct ProbeResult {
    int code = kProbeNoPacketSize;  // ProbeCode or a negative error
    uint32_t stmccPeriod = 0;       // S-TMCC units per frame
};

// Probes an open reader. summary gets packet size and start offset; isdbt is filled when an
// IIP is found. Both checks are asked for only under the ARIB standard.
ProbeResult ProbeReader(PacketReader& reader, bool checkIsdbt, bool checkTmcc, AnalysisSummary& summary,
                        IsdbtInfo& isdbt);

// Opens, probes and closes the file.
ProbeResult ProbeFile(const std::string& path, bool checkIsdbt, bool checkTmcc, AnalysisSummary& summary,
                      IsdbtInfo& isdbt);

}  // namespace orbitrax::analysis
