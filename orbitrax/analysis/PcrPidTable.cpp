/*
 * Reduces the program list to PCR entries and a PID lookup; programs that share a PCR PID share
 * one entry, which keeps the first such program's PCR values.
 */
#include "orbitrax/analysis/PcrPidTable.h"

namespace orbitrax::analysis {

PcrPidTable BuildPcrPidTable(const CTableAnalysis& tables) {
    PcrPidTable t;
    for (const ProgramRecord& p : tables.Programs()) {
        // 0x1FFF is the null-packet PID; a program skipped here claims none of its PIDs, which
        // stay kNone unless another program has them.
        if (p.pcrPid < 0 || p.pcrPid >= 0x1FFF) continue;
        uint16_t index = PcrPidTable::kNone;
        for (size_t i = 0; i < t.entries.size(); ++i) {
            if (t.entries[i].pid == p.pcrPid) index = uint16_t(i);
        }
        if (index == PcrPidTable::kNone) {
            index = uint16_t(t.entries.size());
            t.entries.push_back({uint16_t(p.pcrPid), p.firstPcrIndex, p.firstPcr});
        }
        auto claim = [&](uint16_t pid) {
            if (pid < t.entryOfPid.size() && t.entryOfPid[pid] == PcrPidTable::kNone) t.entryOfPid[pid] = index;
        };
        claim(uint16_t(p.pcrPid));
        claim(p.pmtPid);
        for (const EsRecord& es : p.streams) claim(es.pid);
    }
    return t;
}

}  // namespace orbitrax::analysis
