#pragma once
// Restamping of one TS packet while it plays with update on (ISO/IEC 13818-1 2.4.3.2, 2.4.3.4, 2.4.3.7):
// continuity counters that carry on across the loop seam, PCR fields from the initial value plus the
// stress, PTS/DTS moved to the new time base of their program, and TDT/TOT or STT sections kept current.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "orbitrax/engine/CPcrRestamper.h"
#include "orbitrax/engine/PlaySettings.h"
#include "orbitrax/engine/CTimeTableClock.h"

namespace orbitrax {

class CRestamper {
public:
    // `time` is asked only when a time section is due (it reads the board's time counter).
    CRestamper(const PlaySettings& settings, std::function<TimeInputs()> time);

    // Takes the time tables' counter base: once before the first packet goes out.
    void Start(uint16_t timeCounter, uint64_t hostTenths = 0);
    // 0, or kPlaySyncByteError when the packet does not start with 0x47. `packet` holds at least 188 bytes;
    // `packetIndex` counts packets from the start of the pass.
    int Restamp(std::span<uint8_t> packet, int64_t packetIndex, bool firstPass);

private:
    void ShiftTimestamps(std::span<uint8_t> packet, int pid, std::size_t payload, int64_t packetIndex);

    const PlaySettings& m_s;
    std::function<TimeInputs()> m_time;
    CPcrRestamper m_pcr;
    CTimeTableClock m_timeTables;
    TimeBase m_timeBase;
    std::array<uint8_t, 8192> m_cc{};
};

}  // namespace orbitrax
