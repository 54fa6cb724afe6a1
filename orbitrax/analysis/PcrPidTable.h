#pragma once
// What the play engine needs from the analysis to restamp PCRs: one entry per PCR PID with its first
// PCR, and for every PID the entry of its program.

#include <array>
#include <cstdint>
#include <vector>

#include "orbitrax/analysis/CTableAnalysis.h"

namespace orbitrax::analysis {

struct PcrPidEntry {
    uint16_t pid = 0;
    int64_t firstIndex = -1;   // packet index of the first PCR, -1 when none was seen
    double firstValue = -1.0;  // 27 MHz units
};

struct PcrPidTable {
    static constexpr uint16_t kNone = 0xFFFF;
    std::vector<PcrPidEntry> entries;
    std::array<uint16_t, 8192> entryOfPid;  // kNone for PIDs of no program with a PCR

    PcrPidTable() { entryOfPid.fill(kNone); }
};

// From the program list: the PMT, elementary-stream and PCR PIDs of each program point to its PCR
// PID's entry (the first program in PAT order wins a PID that two programs share).
PcrPidTable BuildPcrPidTable(const CTableAnalysis& tables);

}  // namespace orbitrax::analysis
