#pragma once
// One TS file placed on the time line of super-frames (and the dummy TS that fills empty slots).

#include <cstdint>
#include <string>
#include <vector>

#include "plexor/core/CPcrObject.h"
#include "plexor/core/PlexorTypes.h"

namespace plexor {

struct CTsLayer {
    int32_t m_mode = 0;
    uint32_t m_slots = 0;
};

class CTsElement {
public:
    int32_t m_kind = kModeMux;  // document mode it was added in; 2 = rebuilt by the demultiplexer
    uint32_t m_start = 0;       // super-frame index
    std::string m_path;
    uint16_t m_contractSlots = 0;
    uint16_t m_tsId = 0;
    uint32_t m_initialDelay = 0;  // slot packets sent as nulls before the first data
    uint16_t m_packetSize = 204;
    uint32_t m_duration = 0;      // super-frames
    uint32_t m_startOffset = 0;   // first sync byte in the file
    uint32_t m_rateNum = 1;       // rate = 27 * num / den Mbps, in 204-byte packets
    uint32_t m_rateDen = 1;
    uint32_t m_switchOn = 0;      // from an S-TMCC input
    uint8_t m_upLink = 15;        // from an S-TMCC input
    uint64_t m_fileSize = 0;
    uint32_t m_dummy = 0;
    CTsLayer m_layer[2];          // 0 = HQ, 1 = LQ
    uint32_t m_reserved[2] = {0, 0};
    std::vector<uint16_t> m_lqPids;
    std::vector<CPcrObject> m_pcrRefs;

    // Memory only.
    int m_relativeNo = -1;
    int m_save = 1;

    // Occupies super-frames [start, start + duration).
    uint64_t End() const { return uint64_t(m_start) + m_duration; }
    bool ActiveAt(uint64_t superFrame) const { return m_start <= superFrame && superFrame < End(); }
    bool IsDummy() const { return m_dummy != 0; }

    // Engine form: sum over both layers of slots * a / (a + b).
    uint16_t EffectiveSlots() const;
    // Recomputes the duration from the file size, offset, delay, packet size and rate.
    void UpdateDuration();
    // Rate = contract slots * 1.179375 Mbps (dummy TS and S-TMCC inputs).
    void SetRateFromSlots();
    bool HasLqPid(uint16_t pid) const;
    // PCR of output packet n on `pid`, or kNoPcr when the TS has no reference for it.
    uint64_t PcrAt(uint16_t pid, int64_t n) const;
};

}  // namespace plexor
