#pragma once
// The time line of a document: TMCC configurations in order, the eight lanes of TS they share, and
// the cursor of the configuration on show. Every edit either succeeds or leaves the list as it was.

#include <cstdint>
#include <memory>
#include <vector>

#include "plexor/core/CTmccElement.h"
#include "plexor/core/CTsArray.h"
#include "plexor/core/IPlexorUi.h"

namespace plexor {

inline constexpr uint16_t kDefaultDummyTsId = 0xFFFE;
// The TMCC information of a configuration goes out two super-frames before it takes effect (ARIB
// STD-B20 change procedure) and must be on air at its start too.
inline constexpr uint32_t kAnnounceAhead = 2;
inline constexpr uint32_t kMinTmccSuperFrames = kAnnounceAhead + 1;

class CTmccList {
public:
    CTmccList();
    CTmccList(const CTmccList& other);
    CTmccList& operator=(const CTmccList& other);
    CTmccList(CTmccList&&) noexcept = default;
    CTmccList& operator=(CTmccList&&) noexcept = default;

    // A copy that reports memory exhaustion ("Error: Memory Exception") instead of throwing;
    // `to` is untouched on failure.
    static int Copy(const CTmccList& from, CTmccList& to, IPlexorUi& ui);

    int Count() const { return static_cast<int>(m_items.size()); }
    CTmccElement& At(int i) { return m_items[i]; }
    const CTmccElement& At(int i) const { return m_items[i]; }
    CTmccElement* Last() { return m_items.empty() ? nullptr : &m_items.back(); }
    CTsArray& Lanes() { return *m_lanes; }
    const CTsArray& Lanes() const { return *m_lanes; }

    int m_cursor = 0;

    // Appends a configuration and links it to the shared lanes.
    CTmccElement& AddTmcc(const CTmccElement& tmcc);

    // May the user start adding a TS to the last configuration? On success `slotLimit` is what the
    // TS editor may hand out (48 - used slots).
    int CanAddTs(IPlexorUi& ui, uint32_t& slotLimit);
    // Adds a TS to the last configuration, after the limit checks.
    int AddTs(const CTsElement& ts, IPlexorUi& ui);
    // Puts a TS into the lowest lane free at the last configuration's start, without the limit checks
    // (a model read back from a stream is what it is). The lane, or -1 when all eight are busy.
    int PlaceTs(const CTsElement& ts);
    // The check before a new configuration is added after this one, and before a run.
    int CheckTmcc(CTmccElement& tmcc, IPlexorUi& ui) const;
    // Fills the unused slots of the last configuration with the dummy TS (after asking). 0 when
    // filled or nothing to fill, kErrCancelled when the user declines.
    int FillDummy(IPlexorUi& ui, uint16_t dummyTsId = kDefaultDummyTsId);
    // Each configuration but the last must last kMinTmccSuperFrames, so that the next one's information
    // can go out two super-frames before it takes effect while its own is still sent at its start.
    int CheckAnnouncements(IPlexorUi& ui) const;
    // A new configuration placed after the k-th active TS of the last one: start at that TS's end,
    // order of change one on (modulo 32). `tmcc` carries the other fields. Refused (kErrRefused, with
    // the message) when the last configuration would end too soon to announce the new one.
    int AddTmccAfterTs(int k, CTmccElement tmcc, IPlexorUi& ui);

    // The last configuration with the TS that start at its start.
    int RemoveLastTmcc();
    // One TS of the last configuration.
    int RemoveTs(const CTsElement* ts);

private:
    int AppendToFreeLane(const CTsElement& ts, IPlexorUi& ui);
    void Relink();

    std::unique_ptr<CTsArray> m_lanes;
    std::vector<CTmccElement> m_items;
};

}  // namespace plexor
