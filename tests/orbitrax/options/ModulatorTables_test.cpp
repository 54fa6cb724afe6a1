/*
 * Checks the pure calculations behind the modulator card, with no board or driver: the layer byte
 * count, the packed TMCC bytes, the EEPROM image of the calibration table and the range check of a
 * calibration record. Expected values are worked out in the tests from the formula or bit layout,
 * so a changed table entry shows up as a wrong number. The EEPROM test builds an image and parses
 * it back, which ties the two directions together.
 */
#include "orbitrax/options/ModulatorTables.h"

#include <gtest/gtest.h>

using namespace orbitrax;
using analysis::IsdbtConfiguration;
using analysis::IsdbtLayer;

TEST(ModulatorTables, LayerByteCountFollowsSegmentsModulationModeAndRate) {
    struct Case {
        const char* name;
        IsdbtLayer layer;
        uint8_t mode;
        uint32_t v;
    };
    // The count is segments x bits factor (1 for QPSK, 3 for 64QAM) x mode factor (1, 2, 4 for
    // modes 1 to 3) x rate factor (12 for 1/2, 18 for 3/4, 21 for 7/8) x 204, less 2244. One QPSK
    // 1/2 segment in mode 1 gives 2448 - 2244 = 204. With no segments the result would be -2244,
    // which an unsigned value cannot hold, so it stops at 0.
    const Case cases[] = {
        {.name = "mode 3, 13 x 64QAM 3/4", .layer = {.modulation = 3, .codingRate = 2, .segments = 13}, .mode = 3,
         .v = 13 * 3 * 4 * 18 * 204 - 2244},
        {.name = "mode 1, 1 x QPSK 1/2", .layer = {.modulation = 1, .codingRate = 0, .segments = 1}, .mode = 1,
         .v = 12 * 204 - 2244},
        {.name = "DQPSK counts as QPSK", .layer = {.modulation = 0, .codingRate = 4, .segments = 2}, .mode = 2,
         .v = 2 * 1 * 2 * 21 * 204 - 2244},
        {.name = "never below zero", .layer = {.modulation = 1, .codingRate = 0, .segments = 0}, .mode = 1, .v = 0},
        {.name = "unused layer", .layer = {.modulation = 7, .codingRate = 7, .segments = 15}, .mode = 3, .v = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayerByteCount(c.layer, c.mode), c.v);
    }
}

TEST(ModulatorTables, TmccBytesPackTheFortyBitsFromTheTopEachByteReversed) {
    IsdbtConfiguration c;
    c.partialReception = 1;
    c.layers[0] = {.modulation = 0, .codingRate = 1, .interleaving = 2, .segments = 1};  // DQPSK sent as 1
    c.layers[1] = {.modulation = 3, .codingRate = 2, .interleaving = 2, .segments = 12};
    c.layers[2] = {.modulation = 7, .codingRate = 7, .interleaving = 7, .segments = 15};
    // 1 | 001 001 010 0001 | 011 010 010 1100 | 111 111 111 1111
    const uint64_t bits = (uint64_t{1} << 39) | (uint64_t{0b0010010100001} << 26) |
                          (uint64_t{0b0110100101100} << 13) | uint64_t{0x1FFF};
    const auto bytes = TmccBytes(c);
    for (int i = 0; i < 5; ++i) {
        // The shift goes 32, 24, 16, 8, 0 and the cast keeps the low eight bits. Byte 0 is
        // 10010010 (0x92), which is sent reversed as 01001001 (0x49).
        uint8_t b = static_cast<uint8_t>(bits >> (32 - 8 * i)), r = 0;
        for (int k = 0; k < 8; ++k) r = static_cast<uint8_t>(r | (((b >> k) & 1) << (7 - k)));
        EXPECT_EQ(bytes[static_cast<std::size_t>(i)], r) << "byte " << i;
    }
}

TEST(ModulatorTables, TheEepromImageRoundTripsAndItsChecksumMakesTheSumZero) {
    CalibrationTable table{};
    // The index is the channel less one: entry 12 is channel 13 and entry 61 is channel 62, the
    // two ends of the tuning range.
    table[12] = {.iFineGain = 255, .iCoarseGain = 0, .iOffset = 1023, .qFineGain = 17, .qCoarseGain = 15, .qOffset = -5};
    table[61] = {.iFineGain = 1, .iCoarseGain = 2, .iOffset = -1, .qFineGain = 3, .qCoarseGain = 4, .qOffset = 0};
    for (const CalibrationTable& t : {CalibrationTable{}, table}) {
        const NvramImage words = BuildNvram(t);
        uint16_t sum = 0;
        for (uint16_t w : words) sum = static_cast<uint16_t>(sum + w);
        EXPECT_EQ(sum, 0);
        // The 62 records of four words end at word 247. Words 248 to 254 stay zero, and the last
        // word is left for the checksum.
        for (int i = 248; i < 255; ++i) EXPECT_EQ(words[static_cast<std::size_t>(i)], 0);
        CalibrationTable back{};
        // Filled with a value found in neither table, so a parser that skipped a record could not
        // pass by leaving defaults in place.
        back.fill(CalRecord{.iFineGain = 9});
        EXPECT_EQ(ParseNvram(words, back), 0);
        EXPECT_EQ(back, t);
    }
    // Storing the defaults: fine 0, coarse 15, offset 0 per channel.
    EXPECT_EQ(BuildNvram(CalibrationTable{})[0], 15);
}

TEST(ModulatorTables, EachOutOfRangeCalibrationValueIsNamed) {
    // An empty record passes, so every default is in range and each line below is refused for its
    // one named field. The values sit just past the limits, such as -1024 where -1023 is still
    // allowed.
    EXPECT_EQ(CheckCalRecord({}), CalField::None);
    EXPECT_EQ(CheckCalRecord({.iFineGain = 256}), CalField::IFine);
    EXPECT_EQ(CheckCalRecord({.iCoarseGain = -1}), CalField::ICoarse);
    EXPECT_EQ(CheckCalRecord({.iOffset = -1024}), CalField::IOffset);
    EXPECT_EQ(CheckCalRecord({.qFineGain = -1}), CalField::QFine);
    EXPECT_EQ(CheckCalRecord({.qCoarseGain = 16}), CalField::QCoarse);
    EXPECT_EQ(CheckCalRecord({.qOffset = 1024}), CalField::QOffset);
}
