/*
 * Answers questions about one configuration by asking, lane by lane, which TS is active at
 * m_start, and turns the answers into a slot layout. ActiveTs looks afresh each time, so counts
 * follow an edit of the shared lanes at once, while a nonzero m_duration stays until ResetDuration
 * or EndOfActive replaces it. Allocate builds on the rest: it numbers the TS, tallies the modes,
 * then hands out slots in mode order.
 */
#include "plexor/core/CTmccElement.h"

#include <algorithm>
#include <cstring>

#include "plexor/core/PlexorResult.h"

namespace plexor {

// Null covers a missing array, a lane out of range and a lane with nothing active at m_start, so
// callers need a single test.
CTsElement* CTmccElement::ActiveTs(int lane) const {
    if (!m_tsArray || lane < 0 || lane >= kLanes) return nullptr;
    return m_tsArray->Lane(lane).ActiveAt(m_start);
}

int CTmccElement::ActiveCount() const {
    int n = 0;
    for (int i = 0; i < kLanes; ++i) n += ActiveTs(i) != nullptr;
    return n;
}

uint32_t CTmccElement::UsedSlots() const {
    uint32_t sum = 0;
    for (int i = 0; i < kLanes; ++i) {
        if (const CTsElement* ts = ActiveTs(i)) sum += ts->m_contractSlots;
    }
    return sum;
}

const uint16_t* CTmccElement::ComputeModeTally() {
    std::fill(std::begin(m_modeTally), std::end(m_modeTally), 0);
    for (int i = 0; i < kLanes; ++i) {
        const CTsElement* ts = ActiveTs(i);
        if (!ts) continue;
        for (const auto& layer : ts->m_layer) {
            const int t = TallyIndex(layer.m_mode);
            if (t >= 0) m_modeTally[t] = static_cast<uint16_t>(m_modeTally[t] + layer.m_slots);
        }
    }
    return m_modeTally;
}

// Tallies locally, so that m_modeTally stays as it is and a TS not yet in a lane can be counted. A
// mode with zero slots does not count.
int CTmccElement::ModeCount(const CTsElement* extra) const {
    uint32_t tally[8] = {};
    auto add = [&tally](const CTsElement& ts) {
        for (const auto& layer : ts.m_layer) {
            const int t = TallyIndex(layer.m_mode);
            if (t >= 0) tally[t] += layer.m_slots;
        }
    };
    for (int i = 0; i < kLanes; ++i) {
        if (const CTsElement* ts = ActiveTs(i)) add(*ts);
    }
    if (extra) add(*extra);
    return static_cast<int>(std::count_if(std::begin(tally), std::end(tally), [](uint32_t v) { return v > 0; }));
}

bool CTmccElement::UsesMode(int32_t code) const {
    for (int i = 0; i < kLanes; ++i) {
        const CTsElement* ts = ActiveTs(i);
        if (!ts) continue;
        for (const auto& layer : ts->m_layer) {
            if (layer.m_mode == code && layer.m_slots > 0) return true;
        }
    }
    return false;
}

uint32_t CTmccElement::LargestEnd() const {
    uint64_t largest = 0;
    for (int i = 0; i < kLanes; ++i) {
        // An active TS covers m_start, so its end lies beyond it and the subtraction cannot wrap.
        if (const CTsElement* ts = ActiveTs(i)) largest = std::max(largest, ts->End() - m_start);
    }
    return static_cast<uint32_t>(std::min<uint64_t>(largest, UINT32_MAX));
}

uint32_t CTmccElement::Duration() {
    if (m_duration == 0) m_duration = LargestEnd();
    return m_duration;
}

uint32_t CTmccElement::ResetDuration() {
    m_duration = LargestEnd();
    return m_duration;
}

// Counts k down over the active TS, not over lane numbers: with TS in lanes 0, 2 and 5, k = 1
// means lane 2. It overwrites m_duration, so a caller that may back out must save the element
// first.
uint64_t CTmccElement::EndOfActive(int k) {
    for (int i = 0; i < kLanes; ++i) {
        const CTsElement* ts = ActiveTs(i);
        if (!ts) continue;
        if (k-- == 0) {
            const uint64_t end = ts->End();
            m_duration = static_cast<uint32_t>(std::min<uint64_t>(end - m_start, UINT32_MAX));
            return end;
        }
    }
    return 0;
}

// Although const, this writes into the shared TS: the numbers hold for this configuration until
// another one that shares a TS is numbered.
int CTmccElement::NumberRelative() const {
    int r = 0;
    for (int i = 0; i < kLanes; ++i) {
        if (CTsElement* ts = ActiveTs(i)) ts->m_relativeNo = r++;
    }
    return r;
}

int CTmccElement::Allocate(CSlotAllocation& out) {
    out = CSlotAllocation{};
    const int active = NumberRelative();
    out.activeCount = active;
    const uint8_t marker = static_cast<uint8_t>(std::min(active, 7));
    std::memset(out.relTs, marker, sizeof out.relTs);
    std::memset(out.lane, -1, sizeof out.lane);
    std::memset(out.layer, 0, sizeof out.layer);
    std::fill(std::begin(out.tsIds), std::end(out.tsIds), 0xFFFF);

    // Mode table: codes 7 down to 1; TC8PSK also takes the unassigned slots, so that the receiver
    // sees all 48 slots accounted for.
    ComputeModeTally();
    const uint32_t used = UsedSlots();
    // With TS 0 using 20 slots of TC8PSK and TS 1 using 10 of a lower code, 18 are unassigned. The
    // table opens with TC8PSK at 38 slots, and the map gives slots 0 to 19 to TS 0, 20 to 37 to
    // marker 2 with lane -1, and 38 to 47 to TS 1.
    const uint32_t unassigned = used < kSlotsPerFrame ? kSlotsPerFrame - used : 0;
    int entries = 0;
    for (int32_t code = kTc8psk; code >= kBpsk && entries < kMaxModesPerTmcc; --code) {
        uint32_t slots = m_modeTally[code];
        if (code == kTc8psk) slots += unassigned;
        if (slots > 0) out.modes[entries++] = ModeEntry{code, slots};
    }
    std::copy(std::begin(out.modes), std::end(out.modes), m_modeTable);

    int next = 0;
    auto give = [&](uint32_t count, int lane, uint8_t layer, uint8_t rel) {
        for (uint32_t s = 0; s < count; ++s) {
            if (next >= kSlotsPerFrame) return false;
            out.relTs[next] = rel;
            out.lane[next] = static_cast<int8_t>(lane);
            out.layer[next] = layer;
            ++next;
        }
        return true;
    };
    for (const ModeEntry& e : out.modes) {
        if (e.code == kModeUnused) continue;
        for (int lane = 0; lane < kLanes; ++lane) {
            const CTsElement* ts = ActiveTs(lane);
            if (!ts) continue;
            const auto rel = static_cast<uint8_t>(ts->m_relativeNo & 7);
            if (ts->m_layer[0].m_mode == e.code) {
                if (!give(ts->m_layer[0].m_slots, lane, 0, rel)) return kErrAllocation;
            } else if (ts->m_layer[1].m_mode == e.code) {
                if (!give(ts->m_layer[1].m_slots, lane, 1, rel)) return kErrAllocation;
            }
        }
        if (e.code == kTc8psk && !give(unassigned, -1, 0, marker)) return kErrAllocation;
    }
    for (int lane = 0; lane < kLanes; ++lane) {
        if (const CTsElement* ts = ActiveTs(lane)) out.tsIds[ts->m_relativeNo & 7] = ts->m_tsId;
    }
    return kOk;
}

}  // namespace plexor
