/*
 * Edits the time line at its end: TS are added to, filled into and removed from the last
 * configuration, and a new configuration starts where one of its TS ends. The TS live in lanes
 * shared by all configurations, each of which holds a raw pointer to them, so a copy has to be
 * relinked. A TS belongs to a configuration only by being active at its start, which is why edits
 * set starts with care and derive the duration again afterwards. Refusals are shown through the
 * IPlexorUi that the caller passes in.
 */
#include "plexor/core/CTmccList.h"

#include <new>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"

namespace plexor {

CTmccList::CTmccList() : m_lanes(std::make_unique<CTsArray>()) {}

CTmccList::CTmccList(const CTmccList& other)
    : m_cursor(other.m_cursor), m_lanes(std::make_unique<CTsArray>(*other.m_lanes)), m_items(other.m_items) {
    // The copied elements still point at the lanes of `other`; without this, edits here would read
    // and change its TS. A move needs no relinking, because the array itself stays where it is.
    Relink();
}

CTmccList& CTmccList::operator=(const CTmccList& other) {
    if (this != &other) {
        // The copy is completed before anything here is replaced, so an exception while copying
        // leaves this list intact.
        CTmccList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

int CTmccList::Copy(const CTmccList& from, CTmccList& to, IPlexorUi& ui) {
    try {
        CTmccList copy(from);
        to = std::move(copy);
        return kOk;
    } catch (const std::bad_alloc&) {
        ui.ShowMessage(BoxKind::Error, msg::kMemoryException);
        return kErrMemory;
    }
}

void CTmccList::Relink() {
    for (auto& t : m_items) t.m_tsArray = m_lanes.get();
}

CTmccElement& CTmccList::AddTmcc(const CTmccElement& tmcc) {
    const CTmccElement* before = m_items.data();
    m_items.push_back(tmcc);
    if (m_items.data() != before) Relink();  // a vector that grew has moved its elements
    // The element passed in may carry no lanes or those of another list.
    m_items.back().m_tsArray = m_lanes.get();
    return m_items.back();
}

int CTmccList::CanAddTs(IPlexorUi& ui, uint32_t& slotLimit) {
    CTmccElement* last = Last();
    if (!last) {
        ui.ShowMessage(BoxKind::Error, msg::kSetATmcc);
        return kErrNoTmcc;
    }
    if (last->ActiveCount() >= kLanes) {
        ui.ShowMessage(BoxKind::Error, msg::kTsLimit);
        return kErrRefused;
    }
    const uint32_t used = last->UsedSlots();
    if (used >= kSlotsPerFrame) {
        ui.ShowMessage(BoxKind::Error, msg::kSlotLimit);
        return kErrRefused;
    }
    // With 30 slots used, the limit handed out is 18.
    slotLimit = kSlotsPerFrame - used;
    return kOk;
}

int CTmccList::AddTs(const CTsElement& ts, IPlexorUi& ui) {
    CTmccElement* last = Last();
    if (!last) {
        ui.ShowMessage(BoxKind::Error, msg::kSetATmcc);
        return kErrNoTmcc;
    }
    if (last->ActiveCount() == kLanes - 1) {
        // The eighth TS leaves no lane for a dummy, so it has to fill the frame itself.
        if (last->UsedSlots() + ts.m_contractSlots < kSlotsPerFrame) {
            ui.ShowMessage(BoxKind::Information, msg::kTsLimitSlotsNot48);
            return kErrRefused;
        }
    } else if (last->ModeCount(&ts) >= 5) {
        ui.ShowMessage(BoxKind::Information, msg::kModeExceeded);
        return kErrRefused;
    }
    CTsElement placed = ts;
    // The start is forced to that of the configuration, whatever the caller set: a TS starting
    // later would not be active there and would not count.
    placed.m_start = last->m_start;
    if (int rc = AppendToFreeLane(placed, ui); rc != kOk) return rc;
    if (placed.m_kind == kModeMuxSTmcc) last->m_switchOn |= placed.m_switchOn;
    return kOk;
}

// Neither sets the start of the TS nor updates the duration of the configuration, so both are up
// to the caller. Also gives -1 when there is no configuration.
int CTmccList::PlaceTs(const CTsElement& ts) {
    CTmccElement* last = Last();
    if (!last) return -1;
    for (int lane = 0; lane < kLanes; ++lane) {
        if (last->ActiveTs(lane)) continue;
        m_lanes->Lane(lane).Append(ts);
        return lane;
    }
    return -1;
}

int CTmccList::AppendToFreeLane(const CTsElement& ts, IPlexorUi& ui) {
    if (PlaceTs(ts) < 0) {
        ui.ShowMessage(BoxKind::Error, msg::kCannotAddTs);
        return kErrRefused;
    }
    // Last() cannot be null here, since PlaceTs has just succeeded.
    Last()->ResetDuration();
    return kOk;
}

int CTmccList::CheckTmcc(CTmccElement& tmcc, IPlexorUi& ui) const {
    const int modes = tmcc.ModeCount();
    const uint32_t used = tmcc.UsedSlots();
    const char* refusal = nullptr;
    if (modes > kMaxModesPerTmcc) {
        refusal = msg::kModeExceeded;
    } else if (modes == kMaxModesPerTmcc) {
        // A dummy TS is TC8PSK: it would be a fifth mode unless TC8PSK is already there.
        if (!tmcc.UsesMode(kTc8psk) && used < kSlotsPerFrame) refusal = msg::kModeReachedSlotsNot48;
    } else if (tmcc.ActiveCount() == kLanes && used < kSlotsPerFrame) {
        refusal = msg::kTsReachedSumNot48;
    }
    if (refusal) {
        ui.ShowMessage(BoxKind::Error, refusal);
        return kErrRefused;
    }
    return kOk;
}

int CTmccList::FillDummy(IPlexorUi& ui, uint16_t dummyTsId) {
    CTmccElement* last = Last();
    if (!last) return kOk;
    const uint32_t used = last->UsedSlots();
    if (used >= kSlotsPerFrame) return kOk;
    if (!ui.AskOkCancel(msg::kFillDummyQuestion)) return kErrCancelled;

    uint32_t r = kSlotsPerFrame - used;
    CTsElement* existing = nullptr;
    for (int lane = 0; lane < kLanes && !existing; ++lane) {
        CTsElement* ts = last->ActiveTs(lane);
        // Id and path must both match, so a real TS that happens to have the dummy id is not taken
        // for the dummy.
        if (ts && ts->m_tsId == dummyTsId && ts->m_path == msg::kDummyPath) existing = ts;
    }
    if (existing) {
        // The slots of the present dummy are part of `used`, so they are added back: with 30 used,
        // 6 of them by the dummy, it grows to 18 + 6 = 24 and the total becomes 48.
        r += existing->m_contractSlots;
        if (r > kSlotsPerFrame) {
            ui.ShowMessage(BoxKind::Error, msg::kRemainingOver48);
            return kErrRefused;
        }
    }
    CTsElement fresh;
    CTsElement& dummy = existing ? *existing : fresh;
    if (!existing) {
        dummy.m_path = msg::kDummyPath;
        dummy.m_dummy = 1;
        dummy.m_tsId = dummyTsId;
        // One super-frame is enough to be active at the start, and it does not shorten the
        // configuration, whose duration follows the longest TS.
        dummy.m_duration = 1;
        dummy.m_start = last->m_start;
    }
    dummy.m_layer[0] = CTsLayer{kTc8psk, r};
    dummy.m_layer[1] = CTsLayer{kModeUnused, 0};
    dummy.m_contractSlots = static_cast<uint16_t>(r);
    dummy.m_fileSize = uint64_t(r) * 1632;  // one super-frame of its slots
    dummy.m_startOffset = 0;
    dummy.m_packetSize = kMuxPacketSize;
    // Reads m_contractSlots, so it must come after that is set.
    dummy.SetRateFromSlots();
    if (existing) {
        last->ResetDuration();
        return kOk;
    }
    return AppendToFreeLane(dummy, ui);
}

int CTmccList::CheckAnnouncements(IPlexorUi& ui) const {
    for (int i = 0; i + 1 < Count(); ++i) {
        // The signed 64-bit difference makes a start that lies before its predecessor negative,
        // and so refused, instead of wrapping to a large gap. Starts 0 and 3 pass, 0 and 2 do not.
        if (int64_t(m_items[i + 1].m_start) - int64_t(m_items[i].m_start) < int64_t(kMinTmccSuperFrames)) {
            ui.ShowMessage(BoxKind::Error, msg::kTmccTooShort);
            return kErrRefused;
        }
    }
    return kOk;
}

int CTmccList::AddTmccAfterTs(int k, CTmccElement tmcc, IPlexorUi& ui) {
    CTmccElement* last = Last();
    if (!last) return kErrNoTmcc;
    // EndOfActive cuts the duration of the last configuration as a side effect; each refusal below
    // puts it back from this copy.
    const CTmccElement before = *last;
    const uint64_t end = last->EndOfActive(k);
    if (end == 0 || end > UINT32_MAX) {
        *last = before;
        return kErrBadArgument;
    }
    if (end < uint64_t(last->m_start) + kMinTmccSuperFrames) {
        *last = before;
        ui.ShowMessage(BoxKind::Error, msg::kTmccTooShort);
        return kErrRefused;
    }
    // A TS in another lane that runs past this point is active at the new start too, and so
    // carries on into the new configuration. The order of change goes from 31 back to 0.
    tmcc.m_start = static_cast<uint32_t>(end);
    tmcc.m_order = static_cast<uint8_t>((last->m_order + 1) % kOrderOfChangeCount);
    AddTmcc(tmcc);
    return kOk;
}

int CTmccList::RemoveLastTmcc() {
    CTmccElement* last = Last();
    if (!last) return kErrNoTmcc;
    for (int lane = 0; lane < kLanes; ++lane) {
        CTsList& list = m_lanes->Lane(lane);
        // A TS carried over from an earlier configuration has an earlier start and stays in its
        // lane. This must run before the pop below, which leaves `last` dangling.
        if (!list.Empty() && list.m_items.back().m_start == last->m_start) list.m_items.pop_back();
    }
    m_items.pop_back();
    if (m_cursor >= Count()) m_cursor = Count() > 0 ? Count() - 1 : 0;
    return kOk;
}

int CTmccList::RemoveTs(const CTsElement* ts) {
    CTmccElement* last = Last();
    if (!last || !ts) return kErrNoTs;
    for (int lane = 0; lane < kLanes; ++lane) {
        if (m_lanes->Lane(lane).Remove(ts)) {
            last->ResetDuration();
            return kOk;
        }
    }
    return kErrNoTs;
}

}  // namespace plexor
