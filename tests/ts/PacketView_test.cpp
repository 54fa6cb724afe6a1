/*
 * Checks the packet views on hand-made 188-byte packets. Tables of cases pair header bytes with
 * the expected fields, then with the expected PCR and payload position; the last two tests cover
 * units longer than a packet and the writes of the mutable view.
 */
#include "ts/PacketView.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Packet = std::array<uint8_t, 188>;

// b4 and b5 land where an adaptation field has its length and flags; in a packet without one they
// are simply payload. The 0xAA filler differs from the bytes that the tests set.
Packet WithHeader(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4 = 0xFF, uint8_t b5 = 0xFF) {
    Packet p;
    p.fill(0xAA);
    p[0] = 0x47, p[1] = b1, p[2] = b2, p[3] = b3, p[4] = b4, p[5] = b5;
    return p;
}

TEST(PacketView, HeaderFields) {
    struct Case {
        const char* name;
        Packet packet;
        uint16_t pid;
        bool error, start, priority;
        uint8_t scrambling;
        ts::AdaptationFieldControl control;
        uint8_t cc;
    };
    using C = ts::AdaptationFieldControl;
    // The fourth byte packs three fields: 0x17 is 00 01 0111, so scrambling 0, control 1 (payload
    // only) and counter 7. 0xA0 is 10 10 0000, so scrambling 2, control 2 (adaptation only) and
    // counter 0.
    const Case cases[] = {
        {.name = "plain payload", .packet = WithHeader(0x01, 0x00, 0x17), .pid = 0x100, .error = false,
         .start = false, .priority = false, .scrambling = 0, .control = C::PayloadOnly, .cc = 7},
        {.name = "every flag and the top PID", .packet = WithHeader(0xFF, 0xFF, 0xFF), .pid = 0x1FFF,
         .error = true, .start = true, .priority = true, .scrambling = 3, .control = C::Both, .cc = 15},
        {.name = "unit start, adaptation only", .packet = WithHeader(0x40, 0x11, 0xA0), .pid = 0x11,
         .error = false, .start = true, .priority = false, .scrambling = 2, .control = C::AdaptationOnly, .cc = 0},
        {.name = "reserved control", .packet = WithHeader(0x00, 0x00, 0x05), .pid = 0, .error = false,
         .start = false, .priority = false, .scrambling = 0, .control = C::Reserved, .cc = 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ts::PacketView v(c.packet);
        EXPECT_TRUE(v.HasSync());
        EXPECT_EQ(v.Pid(), c.pid);
        EXPECT_EQ(v.TransportError(), c.error);
        EXPECT_EQ(v.PayloadUnitStart(), c.start);
        EXPECT_EQ(v.TransportPriority(), c.priority);
        EXPECT_EQ(v.Scrambling(), c.scrambling);
        EXPECT_EQ(v.FieldControl(), c.control);
        EXPECT_EQ(v.HasAdaptationField(), c.control == C::AdaptationOnly || c.control == C::Both);
        EXPECT_EQ(v.HasPayload(), c.control == C::PayloadOnly || c.control == C::Both);
        EXPECT_EQ(v.ContinuityCounter(), c.cc);
    }
    Packet lost = WithHeader(0, 0, 0x10);
    lost[0] = 0x48;
    EXPECT_FALSE(ts::PacketView(lost).HasSync());
}

TEST(PacketView, AdaptationFieldPcrAndPayload) {
    struct Case {
        const char* name;
        Packet packet;
        bool pcrFlag, hasPcr;
        size_t payloadOffset, payloadSize;
    };
    // The payload starts at 5 + the field's length, the length byte itself not being counted. A
    // PCR needs a length of 7, one flags byte and six of PCR: 7 gives offset 12 and 176 bytes
    // left, while 6 keeps the flag but has no whole PCR. A length of 255 gives offset 260, past
    // the packet, so the payload must come out empty instead of wrapping below zero.
    const Case cases[] = {
        {.name = "no adaptation field", .packet = WithHeader(0, 0x20, 0x10, 7, 0x10), .pcrFlag = false,
         .hasPcr = false, .payloadOffset = 4, .payloadSize = 184},
        {.name = "PCR", .packet = WithHeader(0, 0x20, 0x30, 7, 0x10), .pcrFlag = true, .hasPcr = true,
         .payloadOffset = 12, .payloadSize = 176},
        {.name = "flag in a field too short for the PCR", .packet = WithHeader(0, 0x20, 0x30, 6, 0x10),
         .pcrFlag = true, .hasPcr = false, .payloadOffset = 11, .payloadSize = 177},
        {.name = "empty field: its flags byte is payload", .packet = WithHeader(0, 0x20, 0x30, 0, 0x10),
         .pcrFlag = false, .hasPcr = false, .payloadOffset = 5, .payloadSize = 183},
        {.name = "field fills the packet", .packet = WithHeader(0, 0x20, 0x20, 183, 0x10), .pcrFlag = true,
         .hasPcr = true, .payloadOffset = 188, .payloadSize = 0},
        {.name = "field claims more than the packet", .packet = WithHeader(0, 0x20, 0x30, 255, 0x00),
         .pcrFlag = false, .hasPcr = false, .payloadOffset = 260, .payloadSize = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ts::PacketView v(c.packet);
        EXPECT_EQ(v.PcrFlag(), c.pcrFlag);
        EXPECT_EQ(v.HasPcr(), c.hasPcr);
        EXPECT_EQ(v.PayloadOffset(), c.payloadOffset);
        EXPECT_EQ(v.Payload().size(), c.payloadSize);
        // An empty payload is a default span that points nowhere, so its address is compared only
        // when there are bytes.
        if (c.payloadSize > 0) {
            EXPECT_EQ(v.Payload().data(), c.packet.data() + c.payloadOffset);
        }
    }
}

TEST(PacketView, ReadsOnlyTheFirst188BytesOfALongerUnit) {
    // The 16 bytes after the packet must not count: 188 less the 4 header bytes leaves a payload
    // of 184.
    std::vector<uint8_t> unit(204, 0x55);
    unit[0] = 0x47, unit[1] = 0x01, unit[2] = 0x00, unit[3] = 0x10;
    const ts::PacketView v(unit);
    EXPECT_EQ(v.Bytes().size(), 188u);
    EXPECT_EQ(v.Payload().size(), 184u);
}

TEST(MutablePacketView, WritesTheCounterAndThePcrAndNothingElse) {
    // Control 3 with a field length of 7 and the PCR flag makes room for the PCR, which SetPcr
    // requires but does not check.
    Packet p = WithHeader(0xC1, 0x00, 0xF5, 7, 0x10);
    const Packet before = p;
    const ts::MutablePacketView v(p);
    // 0x1C is cut to 0xC, and the upper half of 0xF5, scrambling and control, stays: 0xFC.
    v.SetContinuityCounter(0x1C);  // four bits only
    EXPECT_EQ(p[3], 0xFC);
    v.SetPcr(ts::kPcrModulus + 1234567);
    EXPECT_EQ(v.Pcr(), 1234567u);
    for (size_t i = 0; i < p.size(); ++i) {
        // Byte 3 holds the counter and bytes 6 to 11 the PCR; the rest must equal the copy taken
        // before the writes.
        if (i == 3 || (i >= 6 && i < 12)) continue;
        EXPECT_EQ(p[i], before[i]) << i;
    }
}

}  // namespace
