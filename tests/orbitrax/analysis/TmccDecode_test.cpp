/*
 * Checks the decoding of ISDB transmission parameters by writing known bit fields into zeroed
 * buffers and reading them back through the decoders. Three layouts are covered: the IIP of
 * ISDB-T, the full TMCC with its slot map, and the short S-TMCC record. The two TMCC forms fill
 * the same summary, in which each transport stream gets its slot count and up to two modulations.
 */
#include "orbitrax/analysis/TmccDecode.h"

#include <gtest/gtest.h>

#include "tests/support/StreamBuilder.h"

namespace orbitrax::analysis {
namespace {

using test::Bytes;
using test::PutBits;

TEST(TmccDecode, IipConfigurationsAndLayers) {
    Bytes b(20, 0);
    PutBits(b, 24, 2, 2);   // current mode 2
    PutBits(b, 26, 2, 1);   // guard 1/16
    PutBits(b, 28, 2, 3);   // next mode 3
    PutBits(b, 30, 2, 3);   // next guard 1/4
    PutBits(b, 38, 1, 1);   // emergency alarm
    // Current and next configuration have the same shape: one partial reception bit, then three
    // layers of 13 bits (3 + 3 + 3 + 4). The current one starts at bit 39 with layers at 40, 53
    // and 66; the next one starts at 79 with layers at 80, 93 and 106.
    PutBits(b, 39, 1, 1);   // current partial reception
    // layer A: 16QAM-ish code 3, rate 2, interleaving 4, 1 segment; layer C: 5, 4, 7, 12
    PutBits(b, 40, 3, 3), PutBits(b, 43, 3, 2), PutBits(b, 46, 3, 4), PutBits(b, 49, 4, 1);
    PutBits(b, 66, 3, 5), PutBits(b, 69, 3, 4), PutBits(b, 72, 3, 7), PutBits(b, 75, 4, 12);
    PutBits(b, 79, 1, 0);   // next: no partial reception
    PutBits(b, 80 + 13, 3, 6), PutBits(b, 80 + 13 + 9, 4, 13);  // next layer B
    IsdbtInfo info;
    DecodeIip(b.data(), info);
    EXPECT_EQ(info.current.mode, 2);
    EXPECT_EQ(info.current.guardInterval, 1);
    EXPECT_EQ(info.next.mode, 3);
    EXPECT_EQ(info.next.guardInterval, 3);
    EXPECT_EQ(info.emergencyAlarm, 1);
    EXPECT_EQ(info.current.partialReception, 1);
    EXPECT_EQ(info.current.layers[0].modulation, 3);
    EXPECT_EQ(info.current.layers[0].codingRate, 2);
    EXPECT_EQ(info.current.layers[0].interleaving, 4);
    EXPECT_EQ(info.current.layers[0].segments, 1);
    // Layer B was left zero, which shows that the decoder does not let its neighbours' bits run
    // into it.
    EXPECT_EQ(info.current.layers[1].segments, 0);
    EXPECT_EQ(info.current.layers[2].modulation, 5);
    EXPECT_EQ(info.current.layers[2].codingRate, 4);
    EXPECT_EQ(info.current.layers[2].interleaving, 7);
    EXPECT_EQ(info.current.layers[2].segments, 12);
    EXPECT_EQ(info.next.partialReception, 0);
    EXPECT_EQ(info.next.layers[1].modulation, 6);
    EXPECT_EQ(info.next.layers[1].segments, 13);
}

TEST(TmccDecode, FrameLengths) {
    struct Case {
        uint8_t mode, guard;
        uint32_t packets;
    };
    // The length is 2048 x (1 + guard), doubled for each mode above 1: mode 3 with guard 1/8 gives
    // 2048 x 9/8 x 4 = 9216. Mode 0 counts as mode 1.
    const Case cases[] = {{1, 0, 2112}, {2, 1, 4352}, {3, 2, 9216}, {3, 3, 10240}, {0, 3, 2560}};
    for (const Case& c : cases) EXPECT_EQ(IsdbtFrameLength(c.mode, c.guard), c.packets) << int(c.mode) << "/" << int(c.guard);
}

// Two transport streams: TS 0 has 40 slots of TC8PSK then 4 of QPSK(1/2); TS 1 has 4 of QPSK(1/2).
TEST(TmccDecode, TmccSlotsPerTransportStream) {
    Bytes t(48, 0);
    size_t b = 0;
    PutBits(t, b, 5, 7), b += 5;                          // change order
    const uint8_t modes[4][2] = {{7, 40}, {2, 8}, {15, 0}, {15, 0}};
    // Modes claim slots in order: mode 7 takes slots 0 to 39 and mode 2 slots 40 to 47, which the
    // map below then divides between the streams.
    for (auto& m : modes) PutBits(t, b, 4, m[0]), PutBits(t, b + 4, 6, m[1]), b += 10;
    for (int slot = 0; slot < 48; ++slot) PutBits(t, b + 3 * slot, 3, slot < 44 ? 0 : 1);
    b += 144;
    PutBits(t, b, 16, 0x40F1), PutBits(t, b + 16, 16, 0x40F2);
    // Eight 16-bit TS ids are passed over, though only two are set.
    b += 128;
    PutBits(t, b, 8, 0xA8);                               // control: 1010 then 1
    PutBits(t, b + 8, 8, 0x5A);                           // first extension byte
    TmccSummary s;
    DecodeTmcc(t.data(), s);
    EXPECT_EQ(s.changeOrder, 7);
    EXPECT_EQ(s.control4, 0xA);
    EXPECT_EQ(s.control1, 1);
    EXPECT_EQ(s.extension[0], 0x5A);
    EXPECT_EQ(s.numberOfTs, 2);
    EXPECT_EQ(s.ts[0].tsId, 0x40F1);
    EXPECT_EQ(s.ts[0].slotCount, 44);
    EXPECT_EQ(s.ts[0].firstModulation, 7);
    EXPECT_EQ(s.ts[0].firstSlots, 40);
    EXPECT_EQ(s.ts[0].secondModulation, 2);
    // Mode 2 has 8 slots in all, but only slots 40 to 43 belong to TS 0; the other four are
    // counted for TS 1.
    EXPECT_EQ(s.ts[0].secondSlots, 4);
    EXPECT_EQ(s.ts[1].tsId, 0x40F2);
    EXPECT_EQ(s.ts[1].slotCount, 4);
    EXPECT_EQ(s.ts[1].firstModulation, 2);
    EXPECT_EQ(s.ts[1].secondModulation, kNoModulation);
    EXPECT_EQ(s.ts[2].slotCount, 0);
}

TEST(TmccDecode, ThirdModulationOfATsIsIgnored) {
    TmccSummary s;
    // The three modes cover just 6 slots, while the slot map gives all 48 to TS 0. slotCount
    // follows the map, so it is 48 and not the sum of the modulations.
    s.modeSlots = {{{1, 2}, {2, 2}, {3, 2}, {15, 0}}};
    s.slotTs.fill(0);
    BuildTsSlotRecords(s);
    EXPECT_EQ(s.ts[0].slotCount, 48);
    EXPECT_EQ(s.ts[0].firstSlots, 2);
    EXPECT_EQ(s.ts[0].secondSlots, 2);
    EXPECT_EQ(s.numberOfTs, 1);
}

TEST(TmccDecode, StmccRecord) {
    // byte 188: control 0100, bit 3 set, frame and super-frame marks; 189..191: mode 7 x 40, mode 2 x 8.
    Bytes r(8, 0);
    r[0] = 0x4B;
    PutBits(r, 8, 4, 7), PutBits(r, 12, 6, 40), PutBits(r, 18, 4, 2), PutBits(r, 22, 6, 8);
    r[6] = 0x40, r[7] = 0x31;
    TmccSummary s;
    // A leftover value from an earlier decode; the short record has no change order, so decoding
    // must set it back to 0.
    s.changeOrder = 9;
    DecodeStmccRecord(r.data(), s);
    EXPECT_EQ(s.changeOrder, 0);
    EXPECT_EQ(s.control4, 4);
    EXPECT_EQ(s.control1, 1);
    EXPECT_EQ(s.numberOfTs, 1);
    EXPECT_EQ(s.ts[0].tsId, 0x4031);
    EXPECT_EQ(s.ts[0].firstModulation, 7);
    EXPECT_EQ(s.ts[0].firstSlots, 40);
    EXPECT_EQ(s.ts[0].secondModulation, 2);
    EXPECT_EQ(s.ts[0].secondSlots, 8);
    EXPECT_EQ(s.ts[0].slotCount, 48);
}

}  // namespace
}  // namespace orbitrax::analysis
