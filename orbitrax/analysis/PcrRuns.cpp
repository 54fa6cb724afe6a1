/*
 * Sums positions and 27 MHz ticks between neighbouring PCRs, leaving out every step that breaks a
 * run, and derives the rate from both sums.
 */
#include "orbitrax/analysis/PcrRuns.h"

#include "ts/Pcr.h"

namespace orbitrax::analysis {

uint64_t PcrAdvance(uint64_t previous, uint64_t pcr) {
    return pcr >= previous ? pcr - previous : pcr + ts::kPcrModulus - previous;
}

void PcrRunRate::Add(int64_t position, uint64_t pcr, bool discontinuity) {
    if (m_have && position > m_lastPosition && ContinuesPcrRun(m_lastPcr, pcr, discontinuity)) {
        m_units += position - m_lastPosition;
        m_ticks += PcrAdvance(m_lastPcr, pcr);
        if (!m_runCounted) ++m_runs;
        m_runCounted = true;
    } else {
        // A break adds nothing, yet its PCR becomes the base of the next run, counted at its first
        // step.
        m_runCounted = false;
    }
    m_have = true;
    m_lastPosition = position;
    m_lastPcr = pcr;
}

double PcrRunRate::RateMbps(uint16_t packetSize) const {
    if (m_ticks == 0 || m_units <= 0) return -1.0;
    // bytes x 8 bits x 27 ticks/us over ticks: Mbit/s.
    return double(m_units) * packetSize * 216.0 / double(m_ticks);
}

}  // namespace orbitrax::analysis
