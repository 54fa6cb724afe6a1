/*
 * Checks the packed bytes that the TMCC builders produce. The first two tests add a TMCC to a
 * list, give it one TS and allocate the 48 slots before building, because the block depends on
 * both the element and its allocation. The last test packs the basic information straight from a
 * TS, with no list. Expected values are whole byte strings or single bit fields, so a field that
 * shifts by one bit fails.
 */
#include "plexor/core/TmccInfo.h"

#include <gtest/gtest.h>

#include "plexor/core/CTmccList.h"
#include "plexor/core/PlexorResult.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<std::pair<int, uint8_t>> runs) {
    std::vector<uint8_t> v;
    for (auto [count, value] : runs) v.insert(v.end(), count, value);
    return v;
}

// No file stands behind this TS, so the duration is set by hand instead of derived. The contract
// slots must be the sum of both layers.
CTsElement SingleTs(int32_t hq, uint32_t hqSlots, int32_t lq = kModeUnused, uint32_t lqSlots = 0) {
    CTsElement ts;
    ts.m_tsId = 0x4010;
    ts.m_layer[0] = CTsLayer{hq, hqSlots};
    ts.m_layer[1] = CTsLayer{lq, lqSlots};
    ts.m_contractSlots = static_cast<uint16_t>(hqSlots + lqSlots);
    ts.m_duration = 10;
    return ts;
}

TEST(TmccInfo, SingleTc8pskTsOnAllSlots) {
    CTmccList list;
    list.AddTmcc(CTmccElement{});
    test::ScriptedUi ui;
    ASSERT_EQ(list.AddTs(SingleTs(kTc8psk, 48), ui), kOk);
    CSlotAllocation alloc;
    ASSERT_EQ(list.Last()->Allocate(alloc), kOk);
    const TmccInfo info = BuildTmccInfo(*list.Last(), alloc);

    // From bit 5, mode 7 and 48 slots fill the first 10-bit entry. The three unused entries read
    // 15 and 0, all slot numbers are 0, and the seven unused TS IDs are 0xFFFF.
    const auto expected = Bytes({{1, 0x03}, {1, 0xE1}, {1, 0xE0}, {1, 0x78}, {1, 0x1E}, {18, 0x00},
                                 {1, 0x02}, {1, 0x00}, {1, 0x87}, {13, 0xFF}, {1, 0xF9}, {1, 0x1F}, {7, 0xFF}});
    EXPECT_EQ(std::vector<uint8_t>(info.begin(), info.end()), expected);

    const SuperFrameSync sync = BuildSuperFrameSync(info);
    const std::vector<uint8_t> frame0{0x1B, 0x95, 0x03, 0xE1, 0xE0, 0x78, 0x1E, 0x00, 0x00, 0x00, 0xA3, 0x40};
    EXPECT_EQ(std::vector<uint8_t>(sync.begin(), sync.begin() + 12), frame0);
    // The 48-byte block fills six frames of 8 bytes, so frames 6 and 7 carry zeros. Frames 1 to 7
    // end in 0x5CBF, the bitwise inverse of the 0xA340 that ends frame 0.
    for (int f = 1; f < 8; ++f) {
        const uint8_t* b = &sync[f * 12];
        EXPECT_EQ(b[0], 0x1B);
        EXPECT_EQ(b[1], 0x95);
        for (int j = 0; j < 8; ++j) EXPECT_EQ(b[2 + j], f < 6 ? info[f * 8 + j] : 0) << f << "/" << j;
        EXPECT_EQ(b[10], 0x5C);
        EXPECT_EQ(b[11], 0xBF);
    }
}

TEST(TmccInfo, FieldsLandAtTheirBits) {
    // Order of change, switch-on, up-link and extension at their bit positions, checked through a
    // plain bit reader over the block.
    CTmccList list;
    CTmccElement t;
    t.m_order = 0x15;
    t.m_switchOn = 1;
    t.m_upLink = 0xA;
    t.m_extFlag = 1;
    t.m_extField[0] = 0xFFFF;  // only 13 bits go out
    t.m_extField[1] = 0x1234;
    t.m_extField[2] = 0x5678;
    t.m_extField[3] = 0x9ABC;
    list.AddTmcc(t);
    test::ScriptedUi ui;
    ASSERT_EQ(list.AddTs(SingleTs(kQpsk34, 8, kBpsk, 4), ui), kOk);
    CSlotAllocation alloc;
    ASSERT_EQ(list.Last()->Allocate(alloc), kOk);
    const TmccInfo info = BuildTmccInfo(*list.Last(), alloc);
    // Bit 0 is the top bit of byte 0, and a field may cross byte borders.
    auto bits = [&info](int from, int width) {
        uint64_t v = 0;
        for (int i = from; i < from + width; ++i) v = (v << 1) | ((info[i / 8] >> (7 - i % 8)) & 1);
        return v;
    };
    EXPECT_EQ(bits(0, 5), 0x15u);
    EXPECT_EQ(bits(5, 4), uint64_t(kTc8psk));  // the unassigned 36 slots
    EXPECT_EQ(bits(9, 6), 36u);
    EXPECT_EQ(bits(15, 4), uint64_t(kQpsk34));
    EXPECT_EQ(bits(19, 6), 8u);
    EXPECT_EQ(bits(25, 4), uint64_t(kBpsk));
    EXPECT_EQ(bits(29, 6), 4u);
    EXPECT_EQ(bits(35, 10), 0x3C0u);              // unused entry 15, 0
    EXPECT_EQ(bits(45, 3), 1u);                   // slot 0: unassigned marker (1 TS)
    // Three bits a slot: 45 + 3 * 36 = bit 153. The 48 - 12 = 36 unassigned slots come before
    // those of the TS.
    EXPECT_EQ(bits(45 + 3 * 36, 3), 0u);          // slot 36: the TS
    EXPECT_EQ(bits(189, 16), 0x4010u);
    EXPECT_EQ(bits(205, 16), 0xFFFFu);
    EXPECT_EQ(bits(317, 1), 1u);
    EXPECT_EQ(bits(318, 4), 0xAu);
    EXPECT_EQ(bits(322, 1), 1u);
    EXPECT_EQ(bits(323, 13), 0x1FFFu);
    // 13 + 3 * 16 = 61 extension bits from bit 323 end at bit 383, the last of the block.
    EXPECT_EQ(bits(336, 48), 0x123456789ABCu);
}

TEST(BasicInfo, STmccBytes) {
    // Entries start at bit 8: 0x7C3C reads 0111 110000 1111, which is mode 7, 48 slots, then an
    // unused entry.
    EXPECT_EQ(BuildBasicInfo(0, SingleTs(kTc8psk, 48)),
              (BasicInfo{0x00, 0x7C, 0x3C, 0x0F, 0x03, 0xC0, 0x40, 0x10}));
    // Switch-on in bit 3; an LQ layer with slots takes entry 1.
    const BasicInfo two = BuildBasicInfo(1, SingleTs(kQpsk34, 8, kBpsk, 4));
    EXPECT_EQ(two[0], 0x08);
    EXPECT_EQ(two, (BasicInfo{0x08, 0x42, 0x04, 0x4F, 0x03, 0xC0, 0x40, 0x10}));
}

}  // namespace
}  // namespace plexor
