/*
 * Pins three lookups to fixed values: entry type to name, stream type plus standard to entry type,
 * and modulation number to text. The tests share no state and call the lookups directly.
 */
#include "orbitrax/analysis/TypeNames.h"

#include <gtest/gtest.h>

#include "orbitrax/analysis/AnalysisTypes.h"

namespace orbitrax::analysis {
namespace {

TEST(TypeNames, NamesAndFallback) {
    const std::pair<uint16_t, const char*> cases[] = {
        {0, "PAT"},          {16, "PRI"},        {1009, "SIT"},   {2008, "STT"},     {2010, "AUDIO_AC3"},
        {3011, "IIP"},       {10003, "NULL"},    {10004, "#2714"}, {17, "#0011"},    {0xFFFF, "#ffff"},
    };
    // A code without a name becomes "#" and four lower-case hex digits, padded with zeros: 17
    // gives "#0011" and 10004 gives "#2714".
    for (auto [code, name] : cases) EXPECT_EQ(TypeName(code), name) << code;
}

TEST(TypeNames, StreamTypeMapping) {
    using namespace EntryType;
    struct Case {
        uint8_t streamType;
        // The standard is part of the key: 0x81 is AUDIO_AC3 under ATSC but DATA under DVB, and
        // 0x85 is PIT under ATSC but DATA under ARIB.
        uint16_t standard;
        uint16_t type;
    };
    const Case cases[] = {
        {0x00, kFormatMpeg2, PRI},      {0x01, kFormatMpeg2, VIDEO},     {0x02, kFormatDvb, VIDEO},
        {0x10, kFormatArib, VIDEO},     {0x1B, kFormatDvb, VIDEO},       {0x24, kFormatAtsc, VIDEO},
        {0x03, kFormatMpeg2, AUDIO},    {0x04, kFormatMpeg2, AUDIO},     {0x05, kFormatArib, DATA_SECT},
        {0x08, kFormatArib, DSM_CC},    {0x0A, kFormatArib, DSM_CC},     {0x0D, kFormatArib, DSM_CC},
        {0x0E, kFormatArib, DATA},      {0x0F, kFormatArib, AUDIO_AAC},  {0x11, kFormatDvb, AUDIO_AAC},
        {0x81, kFormatAtsc, AUDIO_AC3}, {0x81, kFormatDvb, DATA},        {0x85, kFormatAtsc, PIT},
        {0x85, kFormatArib, DATA},      {0x06, kFormatDvb, DATA},
    };
    for (const Case& c : cases) {
        // The cast makes a failure print the stream type as a number instead of a character.
        EXPECT_EQ(MapStreamType(c.streamType, c.standard), c.type) << int(c.streamType) << " " << c.standard;
    }
}

TEST(TypeNames, ModulationTexts) {
    EXPECT_STREQ(ModulationText(0), "Reserve/");
    EXPECT_STREQ(ModulationText(2), "QPSK(1/2)/");
    EXPECT_STREQ(ModulationText(7), "TC8PSK/");
    // 8 and 15 check that numbers past the named modulations still give a text, with the same
    // trailing slash.
    EXPECT_STREQ(ModulationText(8), "NONE/");
    EXPECT_STREQ(ModulationText(15), "NONE/");
}

}  // namespace
}  // namespace orbitrax::analysis
