#pragma once
// What the TS editor learns from a file before a TS is placed: for a plain TS its packet size and first
// packet, its TS ID, its programs' PCR references and data rate, and the PIDs its LQ layer would carry
// (elementary streams of low quality by their hierarchical transmission descriptor, with the tables and
// PCR and CA PIDs they need); for an S-TMCC file its layers, slots, TS ID and control bits from the
// TMCC basic information of its first super-frame.

#include <cstdint>
#include <string>
#include <vector>

#include "plexor/core/CPcrObject.h"
#include "plexor/core/CTsElement.h"
#include "plexor/core/IPlexorUi.h"
#include "plexor/core/RateMath.h"

namespace plexor {

struct TsFileFacts {
    uint64_t fileSize = 0;
    uint16_t packetSize = 204;
    uint32_t startOffset = 0;
    uint16_t tsId = 0;
    double rateMbps = 27.0;
    RateFraction rate;                   // 27 * num / den Mbps
    std::vector<uint16_t> lqPids;        // sorted
    std::vector<CPcrObject> pcrRefs;     // one per PCR PID, in program order (slots left 0)
    bool hasLqPids() const { return !lqPids.empty(); }
    // S-TMCC files only.
    CTsLayer layers[2];
    uint16_t contractSlots = 0;
    uint32_t switchOn = 0;
    uint8_t upLink = 15;
};

// Plain TS files (modes 1 and 3). 0, kErrCancelled (the user declined to go on after a failure), or an
// error; each failure's message has been shown.
int ProbePlainTs(const std::string& path, TsFileFacts& facts, IPlexorUi& ui);
// S-TMCC files (mode 4).
int ProbeSTmcc(const std::string& path, TsFileFacts& facts, IPlexorUi& ui);

// Finds the packet size: the first of the first `positions` bytes that begins five packets of 188, 204
// or 208 bytes in a row (tried in that order). False when there is none.
bool FindPacketGrid(const uint8_t* data, size_t size, size_t positions, uint16_t& packetSize, uint32_t& start);

}  // namespace plexor
