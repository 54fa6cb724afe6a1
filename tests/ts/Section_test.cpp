#include "ts/Section.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/StreamBuilder.h"

namespace {

using test::Packet;

// A packet that starts a TDT right after a pointer field of 0.
Packet TdtPacket() {
    Packet p;
    p.fill(0xFF);
    const uint8_t head[] = {0x47, 0x40, 0x14, 0x10, 0x00, 0x70, 0x70, 0x05, 0xE8, 0x00, 0x12, 0x34, 0x56};
    std::copy(std::begin(head), std::end(head), p.begin());
    return p;
}

TEST(SectionStart, AfterTheAdaptationFieldAndThePointer) {
    Packet p = TdtPacket();
    EXPECT_EQ(ts::SectionStart(p), 5);
    EXPECT_EQ(ts::SectionLength(&p[5]), 5);
    EXPECT_EQ(ts::SectionTotal(&p[5]), 8u);
    p[4] = 20;  // pointer field
    EXPECT_EQ(ts::SectionStart(p), 25);
    p[3] = 0x30, p[4] = 10, p[15] = 3;  // adaptation field of 10, then a pointer of 3
    EXPECT_EQ(ts::SectionStart(p), 19);
}

// Header shapes that hold no section start, and nothing is read past the packet.
TEST(SectionStart, MalformedHeaders) {
    for (const auto& fault : test::SectionHeaderFaults()) {
        Packet p = TdtPacket();
        fault.spoil(p);
        EXPECT_EQ(ts::SectionStart(p), -1) << fault.name;
    }
    // A packet's head is searched as far as it goes.
    Packet p = TdtPacket();
    EXPECT_EQ(ts::SectionStart(std::span<const uint8_t>(p.data(), 6)), 5);
    EXPECT_EQ(ts::SectionStart(std::span<const uint8_t>(p.data(), 5)), -1);
    p[4] = 100;
    EXPECT_EQ(ts::SectionStart(std::span<const uint8_t>(p.data(), 106)), 105);
    EXPECT_EQ(ts::SectionStart(std::span<const uint8_t>(p.data(), 105)), -1);
    EXPECT_EQ(ts::SectionStart(std::span<const uint8_t>(p.data(), 4)), -1);
    EXPECT_EQ(ts::SectionStart(std::span<const uint8_t>()), -1);
}

TEST(SectionHeader, LengthAndVersion) {
    const uint8_t header[] = {0x02, 0xBF, 0xFF, 0x00, 0x01, 0xDD};
    EXPECT_EQ(ts::SectionLength(header), 0xFFF);
    EXPECT_EQ(ts::SectionTotal(header), 0xFFFu + 3);
    EXPECT_EQ(ts::SectionVersion(header), 0x0E);
}

}  // namespace
