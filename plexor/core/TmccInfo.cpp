/*
 * Packs TMCC settings into their bit layouts and unpacks them again. Building and parsing the
 * 48-byte information walk the same fields in the same order and widths, with no tags or lengths
 * in between, so a change to one side must be made on the other. The bytes built can then be
 * spread over the sync bytes of a super-frame. A decoded record can be regrouped by relative TS,
 * which joins the slot map with the mode ranges.
 */
#include "plexor/core/TmccInfo.h"

#include <cstddef>

namespace plexor {

namespace {

// Writes fields most significant bit first into a fixed buffer; bits past its end are dropped.
template <size_t N>
class BitWriter {
public:
    // Clearing is required: Put only sets one bits, and the builders pass in arrays they have not
    // initialised.
    explicit BitWriter(std::array<uint8_t, N>& out) : m_out(out) { m_out.fill(0); }
    void Put(uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            // The bit position advances even when nothing is set, so zeros take their place too.
            // Bit 10, for instance, is mask 0x20 of byte 1.
            if (m_bit < N * 8 && ((value >> i) & 1)) m_out[m_bit / 8] |= uint8_t(0x80 >> (m_bit % 8));
            ++m_bit;
        }
    }

private:
    std::array<uint8_t, N>& m_out;
    size_t m_bit = 0;
};

class BitReader {
public:
    explicit BitReader(const TmccInfo& in) : m_in(in) {}
    // Does not check for the end of the array, so the widths read must not add up to more than 384
    // bits.
    uint32_t Get(int width) {
        uint32_t v = 0;
        for (int i = 0; i < width; ++i, ++m_bit) v = (v << 1) | ((m_in[m_bit / 8] >> (7 - m_bit % 8)) & 1);
        return v;
    }

private:
    const TmccInfo& m_in;
    size_t m_bit = 0;
};

template <size_t N>
void PutModeSlots(BitWriter<N>& w, const ModeEntry (&modes)[kMaxModesPerTmcc]) {
    for (const ModeEntry& e : modes) {
        // The masks keep an oversized value from spilling into its neighbours; six bits hold up to
        // 63, enough for 48 slots.
        w.Put(uint32_t(e.code) & 0xF, 4);
        w.Put(e.slots & 0x3F, 6);
    }
}

}  // namespace

TmccInfo BuildTmccInfo(const CTmccElement& tmcc, const CSlotAllocation& alloc) {
    TmccInfo info;
    BitWriter w(info);
    // Five bits hold 0 to 31, so an order of 32 is written as 0.
    w.Put(tmcc.m_order & 0x1F, 5);
    PutModeSlots(w, alloc.modes);
    for (uint8_t rel : alloc.relTs) w.Put(rel & 7, 3);
    for (uint16_t id : alloc.tsIds) w.Put(id, 16);
    w.Put(tmcc.m_switchOn & 1, 1);
    w.Put(tmcc.m_upLink & 0xF, 4);
    w.Put(tmcc.m_extFlag & 1, 1);
    w.Put(tmcc.m_extField[0] & 0x1FFF, 13);
    for (int i = 1; i < 4; ++i) w.Put(tmcc.m_extField[i], 16);
    return info;
}

SuperFrameSync BuildSuperFrameSync(const TmccInfo& info) {
    SuperFrameSync sync{};
    for (int f = 0; f < kFramesPerSuperFrame; ++f) {
        uint8_t* b = &sync[f * kFrameSyncBytes];
        b[0] = 0x1B;
        b[1] = 0x95;
        // Six frames of 8 bytes use up the 48 information bytes; reading on in frames 6 and 7
        // would run past the array.
        for (int j = 0; j < 8; ++j) b[2 + j] = f < 6 ? info[f * 8 + j] : 0;
        b[10] = f == 0 ? 0xA3 : 0x5C;
        b[11] = f == 0 ? 0x40 : 0xBF;
    }
    return sync;
}

BasicInfo BuildBasicInfo(uint32_t switchOn, const CTsElement& ts) {
    BasicInfo out;
    BitWriter w(out);
    w.Put(0, 4);  // up-link control, written as 0
    w.Put(switchOn & 1, 1);
    w.Put(0, 3);  // change indication and the two position flags
    ModeEntry modes[kMaxModesPerTmcc];
    modes[0] = ModeEntry{ts.m_layer[0].m_mode, ts.m_layer[0].m_slots};
    // A second layer without slots keeps the default entry, so its mode is not announced.
    if (ts.m_layer[1].m_slots > 0) modes[1] = ModeEntry{ts.m_layer[1].m_mode, ts.m_layer[1].m_slots};
    PutModeSlots(w, modes);
    w.Put(ts.m_tsId, 16);
    return out;
}

}  // namespace plexor

namespace plexor {

// The widths add up to 5 + 40 + 144 + 128 + 6 + 61 = 384 bits, exactly the 48 bytes.
DecodedTmcc ParseTmccInfo(const TmccInfo& info) {
    DecodedTmcc t;
    BitReader r(info);
    t.order = static_cast<uint8_t>(r.Get(5));
    for (ModeEntry& e : t.modes) {
        e.code = static_cast<int32_t>(r.Get(4));
        e.slots = r.Get(6);
    }
    for (uint8_t& rel : t.relTs) rel = static_cast<uint8_t>(r.Get(3));
    for (uint16_t& id : t.tsIds) id = static_cast<uint16_t>(r.Get(16));
    t.switchOn = r.Get(1);
    t.upLink = static_cast<uint8_t>(r.Get(4));
    t.extFlag = r.Get(1);
    t.extField[0] = static_cast<uint16_t>(r.Get(13));
    for (int i = 1; i < 4; ++i) t.extField[i] = static_cast<uint16_t>(r.Get(16));
    return t;
}

void RelativeTsTable(const DecodedTmcc& tmcc, RelativeTsRecord (&out)[kLanes]) {
    for (auto& rec : out) rec = RelativeTsRecord{};
    for (uint8_t rel : tmcc.relTs) ++out[rel & 7].slots;
    for (int r = 0; r < kLanes; ++r) out[r].tsId = tmcc.tsIds[r];
    int slot = 0;
    for (const ModeEntry& e : tmcc.modes) {
        // Four 6-bit counts can total 252, so the slot bound keeps relTs from being overrun.
        for (uint32_t n = 0; n < e.slots && slot < kSlotsPerFrame; ++n, ++slot) {
            RelativeTsRecord& rec = out[tmcc.relTs[slot] & 7];
            for (ModeEntry* m : {&rec.first, &rec.second}) {
                // The first free entry is claimed for a new mode. With ranges of 46 TC8PSK and 2
                // BPSK slots, a TS holding slots 44 to 47 ends with 2 slots under each.
                if (m->code == kModeUnused) *m = ModeEntry{e.code, 0};
                if (m->code == e.code) {
                    ++m->slots;
                    break;
                }
            }
        }
    }
}

}  // namespace plexor
