/*
 * Covers the PES helpers: finding which timestamps a header holds, telling which stream ids can
 * have them, and coding the five-byte field. The search cases start from two valid headers and
 * mostly spoil one byte each, so a wrong result points to one condition.
 */
#include "ts/Pes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(PesTimestamps, FoundOnlyWhereTheHeaderHoldsThemWhole) {
    struct Case {
        const char* name;
        std::vector<uint8_t> pes;
        bool pts, dts;
    };
    // Flags 0xC0 announce PTS and DTS, and the header data length of 10 covers their five bytes
    // each, so 9 + 10 = 19 bytes is the shortest span that holds both.
    std::vector<uint8_t> both = {0, 0, 1, 0xE0, 0, 0, 0x80, 0xC0, 10};
    both.resize(19, 0x11);
    std::vector<uint8_t> ptsOnly = {0, 0, 1, 0xC0, 0, 0, 0x80, 0x80, 5};
    ptsOnly.resize(14, 0x21);
    // Takes the vector by value, so the base header stays intact for the next case.
    auto changed = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    // Where both are announced, it is both or neither: a header data length of 9, or a span of 18
    // bytes, would still hold the PTS, yet neither is reported.
    const Case cases[] = {
        {.name = "PTS and DTS", .pes = both, .pts = true, .dts = true},
        {.name = "PTS alone", .pes = ptsOnly, .pts = true, .dts = false},
        {.name = "longer header data", .pes = changed(both, 8, 30), .pts = true, .dts = true},
        {.name = "no start code", .pes = changed(both, 2, 2), .pts = false, .dts = false},
        {.name = "no optional header ('10' marker)", .pes = changed(both, 6, 0x40), .pts = false, .dts = false},
        {.name = "flags 1 (forbidden)", .pes = changed(both, 7, 0x40), .pts = false, .dts = false},
        {.name = "no timestamps", .pes = changed(both, 7, 0x00), .pts = false, .dts = false},
        {.name = "header data shorter than the fields", .pes = changed(both, 8, 9), .pts = false, .dts = false},
        {.name = "DTS cut off by the span", .pes = std::vector<uint8_t>(both.begin(), both.end() - 1),
         .pts = false, .dts = false},
        {.name = "four bytes", .pes = {0, 0, 1, 0xE0}, .pts = false, .dts = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ts::PesTimestamps t = ts::FindPesTimestamps(c.pes);
        EXPECT_EQ(t.pts, c.pts);
        EXPECT_EQ(t.dts, c.dts);
    }
    EXPECT_TRUE(ts::IsPesStart(std::vector<uint8_t>{0, 0, 1, 0xBD}));
    EXPECT_FALSE(ts::IsPesStart(std::vector<uint8_t>{0, 0, 1}));
    EXPECT_FALSE(ts::IsPesStart(std::vector<uint8_t>{0, 1, 1, 0xE0}));
}

TEST(PesTimestamps, StreamIdsWithoutTimestamps) {
    // The count confirms that all eight excluded ids lie inside the range the loop walks.
    int without = 0;
    for (int id = 0xB9; id <= 0xFF; ++id) {
        const bool expected = !(id == 0xBC || id == 0xBE || id == 0xBF || id == 0xF0 || id == 0xF1 || id == 0xF2 ||
                                id == 0xF8 || id == 0xFF);
        EXPECT_EQ(ts::StreamIdCarriesTimestamps(uint8_t(id)), expected) << std::hex << id;
        without += !expected;
    }
    EXPECT_EQ(without, 8);
}

TEST(Timestamp, RoundTripKeepsPrefixAndMarkers) {
    // 0x123456789 has bits set in all three parts of the field, including bit 32, so a wrong shift
    // in any part shows up.
    for (const uint64_t value : {uint64_t{0}, uint64_t{1}, uint64_t{0x1'2345'6789}, ts::kPtsModulus - 1}) {
        std::array<uint8_t, 5> f{};
        ts::EncodeTimestamp(f.data(), 3, value);
        EXPECT_EQ(ts::DecodeTimestamp(f.data()), value);
        EXPECT_EQ(f[0] >> 4, 3);
        EXPECT_EQ(f[0] & 1, 1);
        EXPECT_EQ(f[2] & 1, 1);
        EXPECT_EQ(f[4] & 1, 1);
        // For the largest value the sum is 2^34 + 4, which must be stored as 4. This call rewrites
        // a filled field, so the prefix 3 and the markers have to survive from the first one.
        ts::EncodeTimestampKeeping(f.data(), value + ts::kPtsModulus + 5);  // modulo 2^33
        EXPECT_EQ(ts::DecodeTimestamp(f.data()), (value + 5) % ts::kPtsModulus);
        EXPECT_EQ(f[0] >> 4, 3);
        EXPECT_EQ(f[0] & 1, 1);
        EXPECT_EQ(f[2] & 1, 1);
        EXPECT_EQ(f[4] & 1, 1);
    }
}

}  // namespace
