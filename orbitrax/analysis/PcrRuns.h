#pragma once
// Continuous PCR runs of one PID. A file made of joined recordings, or a stream whose encoder restarted,
// carries several time bases one after the other; a rate taken from the first and the last PCR of such a
// file measures the joins, not the stream. The rate is therefore summed over the continuous runs only:
// the packets between consecutive PCRs of a run over the 27 MHz ticks between them.
//
// A run ends where a PCR goes backwards, advances more than 100 ms past the one before it (the
// discontinuity limit of ISO/IEC 13818-1 2.7.2 and of the DVB measurement guidelines, ETSI TR 101 290
// 5.2.2), or follows a discontinuity_indicator. The 33-bit wrap of the PCR is not a break.

#include <cstdint>

namespace orbitrax::analysis {

constexpr uint64_t kPcrRunBreakTicks = 2'700'000;  // 100 ms of 27 MHz

// The ticks from `previous` to `pcr` across the wrap (pcr < previous reads as a huge advance).
uint64_t PcrAdvance(uint64_t previous, uint64_t pcr);

// True when `pcr`, after `previous` on the same PID, continues its run.
inline bool ContinuesPcrRun(uint64_t previous, uint64_t pcr, bool discontinuity) {
    return !discontinuity && PcrAdvance(previous, pcr) <= kPcrRunBreakTicks;
}

class PcrRunRate {
public:
    // One PCR of the PID, at `position` (a packet index or a byte offset; the caller picks one unit).
    void Add(int64_t position, uint64_t pcr, bool discontinuity);

    // Positions and ticks summed over the runs' steps; runs that have at least one step.
    int64_t Units() const { return m_units; }
    uint64_t Ticks() const { return m_ticks; }
    int Runs() const { return m_runs; }
    // Mbit/s when a position is a packet of packetSize bytes; -1 when no run has advanced.
    double RateMbps(uint16_t packetSize) const;

private:
    bool m_have = false;
    bool m_runCounted = false;
    int64_t m_lastPosition = 0;
    uint64_t m_lastPcr = 0;
    int64_t m_units = 0;
    uint64_t m_ticks = 0;
    int m_runs = 0;
};

}  // namespace orbitrax::analysis
