#pragma once
// One TMCC configuration: what the 48 slots carry from its start on. Its TS are the TS active at its
// start in the shared lanes.

#include <cstdint>

#include "plexor/core/CTsArray.h"
#include "plexor/core/PlexorTypes.h"

namespace plexor {

struct ModeEntry {
    int32_t code = kModeUnused;
    uint32_t slots = 0;
};

// The outcome of a slot allocation: the transmission-mode table and relative-TS slot map of the TMCC
// information (ARIB STD-B20), and for the writer the lane and layer each slot takes its packet from.
struct CSlotAllocation {
    ModeEntry modes[kMaxModesPerTmcc];
    uint8_t relTs[kSlotsPerFrame];
    int8_t lane[kSlotsPerFrame];   // -1: null packets (unassigned or left over)
    uint8_t layer[kSlotsPerFrame]; // 0 HQ, 1 LQ
    uint16_t tsIds[kLanes];
    int activeCount = 0;
};

class CTmccElement {
public:
    uint32_t m_start = 0;
    uint32_t m_duration = 0;  // 0: derived from the TS
    uint8_t m_order = 0;      // order of change, 0 to 31
    uint32_t m_reserved = 0;
    uint32_t m_switchOn = 0;
    uint8_t m_upLink = 4;     // bit 3 SideDiversity, 2 Main UpLink, 1 Sub UpLink, 0 Reserve
    uint32_t m_extFlag = 0;
    uint16_t m_extField[4] = {0x1FFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t m_slotMap[kSlotsPerFrame] = {};  // as read from a multiplexed stream
    uint16_t m_modeTally[8] = {};

    // Memory only.
    CTsArray* m_tsArray = nullptr;
    ModeEntry m_modeTable[kMaxModesPerTmcc];

    CTsElement* ActiveTs(int lane) const;
    int ActiveCount() const;
    uint32_t UsedSlots() const;
    // Recomputes the tally of slots per mode code and returns it.
    const uint16_t* ComputeModeTally();
    // Modes in use, optionally counting the two layers of a TS about to be added.
    int ModeCount(const CTsElement* extra = nullptr) const;
    bool UsesMode(int32_t code) const;

    // The stored duration, derived from the active TS (and stored) when it is 0.
    uint32_t Duration();
    // Derives the duration from the active TS again (after an add, remove or edit).
    uint32_t ResetDuration();
    uint64_t End() { return uint64_t(m_start) + Duration(); }
    // End of the k-th active TS; also makes this configuration end there. 0 if there is no such TS.
    uint64_t EndOfActive(int k);
    // Relative TS numbers 0, 1, ... in lane order; returns how many.
    int NumberRelative() const;

    // Mode table, slot map and TS id table. 0, or kErrAllocation when the slots do not fit.
    int Allocate(CSlotAllocation& out);

private:
    uint32_t LargestEnd() const;
};

}  // namespace plexor
