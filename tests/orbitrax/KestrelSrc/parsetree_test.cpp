// Definitions, registration and its build errors.
#include "orbitrax/KestrelSrc/parsetree.h"

#include "orbitrax/KestrelSrc/headerdef.h"
#include "orbitrax/KestrelSrc/iab.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {
void nop(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&) {}
const ActionBlock kSet{0x50008, nullptr, nullptr, nop, nullptr};
} // namespace

TEST(KeywordDef, ShortFormLongFormAndSuffixRules)
{
    struct Row {
        const char* text;
        const char* longForm;
        size_t shortLen;
        int maxSuffix;
        bool any;
    };
    for (const Row& r : std::vector<Row>{{"CLOCk", "CLOCK", 4, 1, false},
                                         {"PLAY", "PLAY", 4, 1, false},
                                         {"I1394I", "I1394I", 6, 1, false},
                                         {"EXT10M", "EXT10M", 6, 1, false},
                                         {"SLOT8", "SLOT", 4, 8, false},
                                         {"OUTPut12", "OUTPUT", 4, 12, false},
                                         {"CHANnel?", "CHANNEL", 4, 1, true},
                                         {"MODE0", "MODE", 4, 1, false},
                                         {"SYNC_ext", "SYNC_EXT", 5, 1, false},
                                         {"*IDN", "*IDN", 4, 1, false}}) {
        KeywordDef k;
        ASSERT_TRUE(parseKeywordDef(r.text, k)) << r.text;
        EXPECT_EQ(k.longForm, r.longForm) << r.text;
        EXPECT_EQ(k.shortLen, r.shortLen) << r.text;
        EXPECT_EQ(k.maxSuffix, r.maxSuffix) << r.text;
        EXPECT_EQ(k.anySuffix, r.any) << r.text;
    }
    for (const char* bad : {"clock", "CLOCk5?", "CLoCk", "CLOCK-", "ABCDEFGHIJKLM", "ABCDEFGHIJK12", "1ABC", ""}) {
        KeywordDef k;
        EXPECT_FALSE(parseKeywordDef(bad, k)) << bad;
    }
    KeywordDef clock;
    parseKeywordDef("CLOCk", clock);
    EXPECT_TRUE(clock.matches("CLOC", false, 1));
    EXPECT_TRUE(clock.matches("CLOCK", false, 1));
    EXPECT_FALSE(clock.matches("CLO", false, 1));
    EXPECT_FALSE(clock.matches("CLOCKS", false, 1));
    EXPECT_TRUE(clock.matches("CLOC", true, 1));
    EXPECT_FALSE(clock.matches("CLOC", true, 2));
}

TEST(ParseTree, BuildErrors)
{
    struct Row {
        const char* definition;
        int type;
    };
    ParseTree tree;
    BuildError be;
    ASSERT_EQ(tree.registerCommand(":PLAY:CLOCk:RATE", &kSet, 1, be), 0);
    ASSERT_EQ(tree.registerCommand(":SYSTem:ERRor[:NEXT]", &kSet, 1, be), 0);
    for (const Row& r : std::vector<Row>{{":PLAY:CLOCk:RATE", 1},
                                         {":PLAY:CLOCK:RATE:X", 2},
                                         {":PLAY:CLOC:X", 2},
                                         {":SYSTem:ERRor:NEXT", 2},
                                         {":PLAY:clock", 5},
                                         {":PLAY:[:X]", 5},
                                         {":PLAY[X]", 5},
                                         {":PLAY:X(|:Y)", 5},
                                         {"*IDN:X", 5},
                                         {"", 5},
                                         {":A:B:C:D:E:F:G:H:I:J:K:L:M:N", 6}}) {
        EXPECT_EQ(tree.registerCommand(r.definition, &kSet, 1, be), r.type) << r.definition;
        EXPECT_EQ(be.type, r.type);
    }
    tree.registerCommand(":PLAY:CLOCk:RATE", &kSet, 3, be);
    EXPECT_EQ(be.text, "Conflicting command - In Package 3,  at  :PLAY:CLOCk:RATE\n");
    // A record whose slots do not fit its flags is refused.
    const ActionBlock broken{0x5002A, {}};
    EXPECT_EQ(tree.registerCommand(":NEW", &broken, 1, be), BUILD_UNKNOWN);
    EXPECT_EQ(be.text, "Unknown parse tree error (call 555-1212) - In Package 1,  at  :NEW\n");
    // A refused registration adds no nodes.
    Header h;
    ErrorInfo e;
    parseHeaderText(":PLAY:CLOC:X", h, e);
    EXPECT_EQ(tree.walk(h, nullptr, false), nullptr);
}

TEST(ParseTree, DefaultNodesAndSuffixes)
{
    ParseTree tree;
    BuildError be;
    ASSERT_EQ(tree.registerCommand(":SYSTem:ERRor[:NEXT]", &kSet, 1, be), 0);
    ASSERT_EQ(tree.registerCommand("[:SOURce]:FREQuency", &kSet, 1, be), 0);
    ASSERT_EQ(tree.registerCommand(":OUTPut4:STATe", &kSet, 1, be), 0);
    struct Row {
        const char* header;
        bool found;
    };
    for (const Row& r : std::vector<Row>{{":SYST:ERR", true},
                                         {":SYST:ERR:NEXT", true},
                                         {":FREQ", true},
                                         {":SOUR:FREQ", true},
                                         {":OUTP:STAT", true},
                                         {":OUTP4:STAT", true},
                                         {":OUTP5:STAT", false},
                                         {":OUTP0:STAT", false},
                                         {":SYST:NEXT", false}}) {
        Header h;
        ErrorInfo e;
        ASSERT_EQ(parseHeaderText(r.header, h, e), 0) << r.header;
        const TreeNode* n = ParseTree::resolve(tree.walk(h, nullptr, false));
        EXPECT_EQ(n != nullptr && n->command != nullptr, r.found) << r.header;
    }
}
