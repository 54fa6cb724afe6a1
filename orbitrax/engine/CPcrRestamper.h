#pragma once
// PCR and PTS/DTS values that the play engine writes (ISO/IEC 13818-1, 2.4.3.5 and 2.4.3.7): PCRs are
// counts of 27 MHz ticks modulo 2^33 x 300, PTS/DTS 33-bit counts of 90 kHz. The play engine restamps
// every PCR from the initial value (the board completes it as the packet leaves) and moves every PTS/DTS
// by the same amount that the restamping moved the program's clock.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "orbitrax/engine/CPcrStress.h"
#include "orbitrax/engine/RateRatio.h"
#include "ts/Pcr.h"
#include "ts/Pes.h"

namespace orbitrax {

// Brings any signed tick count into 0 ... 2^33 x 300 - 1 (ts::kPcrModulus).
uint64_t WrapPcr(__int128 ticks);

// Ticks of 27 MHz for one output packet at the time-base rate: packetSize x 8 x m / n, kept exact.
struct TimeBase {
    uint64_t num = 0;  // packetSize x 8 x m
    uint64_t den = 1;  // n
    static TimeBase For(uint32_t packetSize, const RateRatio& rate);
    // Ticks for a (signed) number of packets, floored.
    __int128 Ticks(int64_t packets) const;
};

class CPcrRestamper {
public:
    // initial = m_pcrBase x 300 + m_pcrExt; the stress applies to its PID only.
    CPcrRestamper(uint64_t initial, std::optional<CPcrStress> stress = std::nullopt)
        : m_initial(initial % ts::kPcrModulus), m_stress(std::move(stress)) {}

    void SetStressPid(int pid) { m_stressPid = pid; }
    // The six PCR bytes for the next PCR of `pid`; advances the stress when it is that PID's.
    void PcrField(int pid, uint8_t out[6]);

private:
    uint64_t m_initial;
    std::optional<CPcrStress> m_stress;
    int m_stressPid = -1;
};

// What a PTS/DTS shift needs about its program: the restamped PCR base, the time base, the pass's start
// packet and the index and value of the first PCR of the program's PCR PID.
struct PtsShift {
    uint64_t pcrBase = 0;  // m_pcrBase, 33 bits
    TimeBase timeBase;
    int64_t startPacket = 0;
    int64_t firstPcrIndex = 0;
    uint64_t firstPcrValue = 0;  // 27 MHz ticks
};

// Rewrites one PTS or DTS field of the packet at `packetIndex` in the pass.
void ShiftPts(uint8_t field[5], const PtsShift& shift, int64_t packetIndex);

// Shifts PTS, and DTS when present, of a PES header starting at its start-code prefix. False, changing
// nothing, when the header is not a PES header with timestamps or runs past the span.
bool ShiftPesTimestamps(std::span<uint8_t> pes, const PtsShift& shift, int64_t packetIndex);

}  // namespace orbitrax
