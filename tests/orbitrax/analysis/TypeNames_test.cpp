/*
 * Holds three analysis lookups to fixed tables: entry types to display names, stream types plus a
 * standard to entry types, and modulation codes to text. The functions are called directly and
 * share no state, so the cases do not depend on their order.
 */
#include "orbitrax/analysis/TypeNames.h"

#include <gtest/gtest.h>

#include "orbitrax/analysis/AnalysisTypes.h"

namespace orbitrax::analysis {
namespace {

TEST(TypeNames, NamesAndFallback) {
    // Codes without a name come back as # and four lowercase hex digits, zero-padded: 10004 is
    // 0x2714 and gives #2714, 17 gives #0011.
    const std::pair<uint16_t, const char*> cases[] = {
        {0, "PAT"},          {16, "PRI"},        {1009, "SIT"},   {2008, "STT"},     {2010, "AUDIO_AC3"},
        {3011, "IIP"},       {10003, "NULL"},    {10004, "#2714"}, {17, "#0011"},    {0xFFFF, "#ffff"},
    };
    for (auto [code, name] : cases) EXPECT_EQ(TypeName(code), name) << code;
}

TEST(TypeNames, StreamTypeMapping) {
    using namespace EntryType;
    struct Case {
        uint8_t streamType;
        ts::StreamType standard;
        uint16_t type;
    };
    // The standard decides some codes: 0x81 is AUDIO_AC3 under Atsc but DATA under Dvb, and 0x85
    // is PIT under Atsc but DATA under Arib.
    const Case cases[] = {
        {0x00, ts::StreamType::Mpeg2, PRI},      {0x01, ts::StreamType::Mpeg2, VIDEO},     {0x02, ts::StreamType::Dvb, VIDEO},
        {0x10, ts::StreamType::Arib, VIDEO},     {0x1B, ts::StreamType::Dvb, VIDEO},       {0x24, ts::StreamType::Atsc, VIDEO},
        {0x03, ts::StreamType::Mpeg2, AUDIO},    {0x04, ts::StreamType::Mpeg2, AUDIO},     {0x05, ts::StreamType::Arib, DATA_SECT},
        {0x08, ts::StreamType::Arib, DSM_CC},    {0x0A, ts::StreamType::Arib, DSM_CC},     {0x0D, ts::StreamType::Arib, DSM_CC},
        {0x0E, ts::StreamType::Arib, DATA},      {0x0F, ts::StreamType::Arib, AUDIO_AAC},  {0x11, ts::StreamType::Dvb, AUDIO_AAC},
        {0x81, ts::StreamType::Atsc, AUDIO_AC3}, {0x81, ts::StreamType::Dvb, DATA},        {0x85, ts::StreamType::Atsc, PIT},
        {0x85, ts::StreamType::Arib, DATA},      {0x06, ts::StreamType::Dvb, DATA},
    };
    for (const Case& c : cases) {
        // The cast prints the code as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(MapStreamType(c.streamType, c.standard), c.type) << int(c.streamType) << " " << ts::StreamTypeLabel(c.standard);
    }
}

TEST(TypeNames, ModulationTexts) {
    EXPECT_STREQ(ModulationText(0), "Reserve/");
    EXPECT_STREQ(ModulationText(2), "QPSK(1/2)/");
    EXPECT_STREQ(ModulationText(7), "TC8PSK/");
    EXPECT_STREQ(ModulationText(8), "NONE/");
    EXPECT_STREQ(ModulationText(15), "NONE/");
}

}  // namespace
}  // namespace orbitrax::analysis
