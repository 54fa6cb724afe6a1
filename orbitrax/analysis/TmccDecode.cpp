/*
 * Unpacks transmission-control bit fields into the analysis structures. DecodeIip reads a current
 * and a next ISDB-T configuration, DecodeTmcc walks the ISDB-S fields in sequence and finishes
 * with BuildTsSlotRecords, and DecodeStmccRecord fills the same summary type from a short record
 * with one TS. The callers' buffers must hold the full 20, 48 or 8 bytes, as the views are made
 * with those lengths.
 */
#include "orbitrax/analysis/TmccDecode.h"

#include "orbitrax/analysis/ByteView.h"

namespace orbitrax::analysis {

namespace {

// Partial-reception flag and three 13-bit layer records, starting at bitPos.
void ReadConfiguration(const ByteView& v, size_t bitPos, IsdbtConfiguration& c) {
    c.partialReception = uint8_t(v.bitsAt(bitPos, 1));
    size_t b = bitPos + 1;
    // Each layer takes 3 + 3 + 3 + 4 = 13 bits, so with the flag a configuration is 40 bits long;
    // that is why DecodeIip reads the two at bits 39 and 79.
    for (IsdbtLayer& layer : c.layers) {
        layer.modulation = uint8_t(v.bitsAt(b, 3));
        layer.codingRate = uint8_t(v.bitsAt(b + 3, 3));
        layer.interleaving = uint8_t(v.bitsAt(b + 6, 3));
        layer.segments = uint8_t(v.bitsAt(b + 9, 4));
        b += 13;
    }
}

}  // namespace

void DecodeIip(const uint8_t* bytes20, IsdbtInfo& info) {
    const ByteView v(bytes20, 20);
    // bits 0-15 IIP_packet_pointer; 16 TMCC sync word; 17 AC data position; 18-19 reserved;
    // 20-23 initialisation timing indicator; then the current and next mode and guard interval.
    info.current.mode = uint8_t(v.bitsAt(24, 2));
    info.current.guardInterval = uint8_t(v.bitsAt(26, 2));
    info.next.mode = uint8_t(v.bitsAt(28, 2));
    info.next.guardInterval = uint8_t(v.bitsAt(30, 2));
    // 32-33 system identifier; 34-37 count-down index; 38 switch-on control flag.
    info.emergencyAlarm = uint8_t(v.bitsAt(38, 1));
    ReadConfiguration(v, 39, info.current);
    ReadConfiguration(v, 79, info.next);
}

uint32_t IsdbtFrameLength(uint8_t mode, uint8_t guardCode) {
    static constexpr uint32_t kB[4] = {1056, 1088, 1152, 1280};
    // A mode other than 2 or 3 counts as mode 1. Mode 3 with guard code 1 gives 2 x 1088 x 4 =
    // 8704.
    const uint32_t m = mode == 2 ? 2 : mode == 3 ? 4 : 1;
    return 2 * kB[guardCode & 3] * m;
}

void DecodeTmcc(const uint8_t* bytes48, TmccSummary& t) {
    const ByteView v(bytes48, 48);
    // b runs through the fields in order, so the array sizes in TmccSummary decide where each
    // later field is read.
    size_t b = 0;
    t.changeOrder = uint8_t(v.bitsAt(b, 5));
    b += 5;
    for (TransmissionModeSlot& ms : t.modeSlots) {
        ms.mode = uint8_t(v.bitsAt(b, 4));
        ms.slots = uint8_t(v.bitsAt(b + 4, 6));
        b += 10;
    }
    for (uint8_t& ts : t.slotTs) {
        ts = uint8_t(v.bitsAt(b, 3));
        b += 3;
    }
    for (uint16_t& id : t.tsIds) {
        id = uint16_t(v.bitsAt(b, 16));
        b += 16;
    }
    const uint8_t control = uint8_t(v.bitsAt(b, 8));
    t.control4 = control >> 4;
    t.control1 = (control >> 3) & 1;
    b += 8;
    for (uint8_t& e : t.extension) {
        e = uint8_t(v.bitsAt(b, 8));
        b += 8;
    }
    BuildTsSlotRecords(t);
}

void BuildTsSlotRecords(TmccSummary& t) {
    // The counters below only add, so old records must be cleared first.
    for (TsSlotRecord& r : t.ts) r = TsSlotRecord{};
    for (uint8_t rel : t.slotTs) t.ts[rel & 7].slotCount++;
    for (size_t i = 0; i < t.ts.size(); ++i) t.ts[i].tsId = t.tsIds[i];
    size_t slot = 0;
    for (const TransmissionModeSlot& ms : t.modeSlots) {
        // modeSlots gives runs of consecutive slots and slotTs the owner of each slot. With runs
        // of 3 and 2 and owners 0, 0, 1, 1, 0, TS 0 gets two slots of the first mode and one of
        // the second. The bound on slot stops runs that add up to more than slotTs holds.
        for (unsigned k = 0; k < ms.slots && slot < t.slotTs.size(); ++k, ++slot) {
            TsSlotRecord& r = t.ts[t.slotTs[slot] & 7];
            if (r.firstModulation == kNoModulation) {
                r.firstModulation = ms.mode;
                r.firstSlots = 1;
            } else if (r.firstModulation == ms.mode) {
                r.firstSlots++;
            } else if (r.secondModulation == kNoModulation) {
                r.secondModulation = ms.mode;
                r.secondSlots = 1;
            } else if (r.secondModulation == ms.mode) {
                r.secondSlots++;
            }  // a third distinct mode is not shown
        }
    }
    t.numberOfTs = 0;
    for (const TsSlotRecord& r : t.ts) t.numberOfTs += r.slotCount != 0;
}

void DecodeStmccRecord(const uint8_t* bytes8, TmccSummary& t) {
    const ByteView v(bytes8, 8);
    t = TmccSummary{};
    t.control4 = v.u8(0) >> 4;
    t.control1 = (v.u8(0) >> 3) & 1;
    TsSlotRecord& r = t.ts[0];
    r.firstModulation = uint8_t(v.bitsAt(8, 4));
    r.firstSlots = uint16_t(v.bitsAt(12, 6));
    r.secondModulation = uint8_t(v.bitsAt(18, 4));
    r.secondSlots = uint16_t(v.bitsAt(22, 6));
    r.tsId = v.u16(6);
    // The count comes straight from the two slot fields; calling BuildTsSlotRecords afterwards
    // would overwrite this record from the default slotTs.
    r.slotCount = uint16_t(r.firstSlots + r.secondSlots);
    t.tsIds[0] = r.tsId;
    t.modeSlots[0] = {r.firstModulation, uint8_t(r.firstSlots)};
    t.modeSlots[1] = {r.secondModulation, uint8_t(r.secondSlots)};
    t.numberOfTs = 1;
}

}  // namespace orbitrax::analysis
