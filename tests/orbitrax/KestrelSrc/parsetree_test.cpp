// Definitions, registration and its build errors.
#include "orbitrax/KestrelSrc/parsetree.h"

#include "orbitrax/KestrelSrc/headerdef.h"
#include "orbitrax/KestrelSrc/iab.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {
void nop(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&) {}
// The two records have equal contents and are told apart by address. A lookup that returns &kSet
// or &kOther therefore shows which registration supplied the command.
const ActionBlock kSet{0x50008, nullptr, nullptr, nop, nullptr};
const ActionBlock kOther{0x50008, nullptr, nullptr, nop, nullptr};

// The command a header reaches, or null.
const ActionBlock* commandAt(const ParseTree& tree, const char* header)
{
    Header h;
    ErrorInfo e;
    // A header that does not parse gives null just like an unknown one, so a test expecting null
    // must use a well-formed header.
    if (parseHeaderText(header, h, e) != 0)
        return nullptr;
    // The walk may stop at a node whose command sits in a default child. Resolving moves on to
    // that child, which is how :SYST:ERR reaches the command registered on [:NEXT].
    const TreeNode* n = ParseTree::resolve(tree.walk(h, nullptr, false));
    return n ? n->command : nullptr;
}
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
    // The leading capitals set the short form: CLOCk has four, so CLOC is accepted. Digits at the
    // end are cut off and become the highest suffix (SLOT8 gives SLOT and 8), while digits inside
    // a name stay part of it, as in I1394I. A trailing 0 is cut as well but leaves the maximum at
    // 1, and a question mark lifts the limit. The underscore in SYNC_ext counts toward the short
    // length of 5.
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
    // Refused are a name without capitals, a suffix limit combined with a question mark, a capital
    // after a small letter, a stray sign, a leading digit and an empty text. The two long names
    // both have 13 characters; the second has just 11 letters, so its digits count toward the
    // length.
    for (const char* bad : {"clock", "CLOCk5?", "CLoCk", "CLOCK-", "ABCDEFGHIJKLM", "ABCDEFGHIJK12", "1ABC", ""}) {
        KeywordDef k;
        EXPECT_FALSE(parseKeywordDef(bad, k)) << bad;
    }
    KeywordDef clock;
    parseKeywordDef("CLOCk", clock);
    // The arguments are the typed name, whether a suffix was typed, and its value. Nothing between
    // or beyond the two forms matches, so CLO and CLOCKS fail. A typed suffix of 1 is the same as
    // none, and 2 is above this keyword's maximum.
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
    // The rows below are judged against these two commands, so both must be in the tree first.
    ASSERT_EQ(tree.registerCommand(":PLAY:CLOCk:RATE", &kSet, 1, be), 0);
    ASSERT_EQ(tree.registerCommand(":SYSTem:ERRor[:NEXT]", &kSet, 1, be), 0);
    // Type 1 is a second command at an occupied header. Type 2 is a keyword that overlaps an
    // existing one without being defined alike: CLOCK has the long form of CLOCk but another short
    // form, CLOC equals its short form, and NEXT lacks the brackets of [:NEXT]. Type 5 covers
    // malformed definitions, among them nested alias lists, aliases on a star command and a list
    // of eleven aliases. Type 6 is too many levels, here 14.
    for (const Row& r : std::vector<Row>{{":PLAY:CLOCk:RATE", 1},
                                         {":PLAY:CLOCK:RATE:X", 2},
                                         {":PLAY:CLOC:X", 2},
                                         {":SYSTem:ERRor:NEXT", 2},
                                         {":PLAY:clock", 5},
                                         {":PLAY:[:X]", 5},
                                         {":PLAY[X]", 5},
                                         {":PLAY:X(Y)", 5},
                                         {":PLAY:X(|Y)", 5},
                                         {":PLAY:X(|:Y", 5},
                                         {":PLAY:X()", 5},
                                         {":PLAY:X(|:Y(|:Z))", 5},
                                         {":PLAY:X(|:Y):(|:Z)", 5},
                                         {"*IDN(|:IDEN)", 5},
                                         {":PLAY:X(|:A|:B|:C|:D|:E|:F|:G|:H|:I|:J|:K)", 5},
                                         {"*IDN:X", 5},
                                         {"", 5},
                                         {":A:B:C:D:E:F:G:H:I:J:K:L:M:N", 6}}) {
        EXPECT_EQ(tree.registerCommand(r.definition, &kSet, 1, be), r.type) << r.definition;
        EXPECT_EQ(be.type, r.type);
    }
    // The package number in the message comes from the third argument, and the text ends with the
    // refused definition and a newline.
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
    // CLOC matches the CLOCk node that does exist, so a null result means that X was not left
    // behind below it.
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
    // Bracketed levels may be left out at the end (:SYST:ERR) or at the start (:FREQ). A missing
    // suffix counts as 1, so OUTPut4 accepts 1 to 4 and refuses 0 and 5. :SYST:NEXT fails because
    // ERRor has no brackets and cannot be skipped.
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
        // Both checks are needed, since a header can end on an inner node that exists but carries
        // no command.
        EXPECT_EQ(n != nullptr && n->command != nullptr, r.found) << r.header;
    }
}

TEST(KeywordDef, AliasesMatchOnTheirOwnTerms)
{
    KeywordDef k;
    ASSERT_TRUE(parseKeywordDef("SOURce(|:SRC|:ORIGin2)", k));
    EXPECT_EQ(k.longForm, "SOURCE");
    // The main keyword is not counted among its aliases.
    ASSERT_EQ(k.aliases.size(), 2u);
    EXPECT_EQ(k.aliases[1].maxSuffix, 2);
    struct Row {
        const char* text;
        bool suffix;
        int value;
        bool match;
    };
    // Suffix limits belong to a single form. ORIGin2 takes a suffix of 2, but SOUR with 2 fails
    // because SOURce itself allows no more than 1. Partial names such as SR and ORI match nothing.
    for (const Row& r : std::vector<Row>{{"SOUR", false, 1, true},
                                         {"SRC", false, 1, true},
                                         {"ORIGIN", true, 2, true},
                                         {"ORIG", true, 3, false},
                                         {"SOUR", true, 2, false},
                                         {"SR", false, 1, false},
                                         {"ORI", false, 1, false}})
        EXPECT_EQ(k.matches(r.text, r.suffix, r.value), r.match) << r.text << r.value;
    // Any form of one definition against any form of the other.
    KeywordDef other;
    // SRC is an alias on one side and the main keyword on the other. The conflict has to show from
    // both directions, whichever definition was registered first.
    ASSERT_TRUE(parseKeywordDef("SRC", other));
    EXPECT_TRUE(k.conflictsWith(other));
    EXPECT_TRUE(other.conflictsWith(k));
    ASSERT_TRUE(parseKeywordDef("ORIGinal", other));
    EXPECT_TRUE(other.conflictsWith(k)); // short form ORIG
    // LEV, LEVEL, AMPL and AMPLITUDE share no form with SOURce or its aliases, so both definitions
    // could stand side by side.
    ASSERT_TRUE(parseKeywordDef("LEVel(|:AMPLitude)", other));
    EXPECT_FALSE(other.conflictsWith(k));
}

TEST(ParseTree, AliasesShareNodesAndConflictLikeKeywords)
{
    ParseTree tree;
    BuildError be;
    ASSERT_EQ(tree.registerCommand(":PLAY:SOURce(|:SRC):TYPE", &kSet, 1, be), 0) << be.text;
    // The alias list is repeated exactly as in the line above, which lets this command reuse the
    // SOURce node and add MODE beside TYPE.
    ASSERT_EQ(tree.registerCommand(":PLAY:SOURce(|:SRC):MODE", &kOther, 1, be), 0) << be.text;
    ASSERT_EQ(tree.registerCommand(":SYSTem:ERRor[:NEXT(|:NXT)]", &kSet, 1, be), 0) << be.text;
    EXPECT_EQ(tree.root()->children[0]->children.size(), 1u); // one SOURce node
    EXPECT_EQ(commandAt(tree, ":PLAY:SRC:TYPE"), &kSet);
    EXPECT_EQ(commandAt(tree, ":PLAY:SOURCE:MODE"), &kOther);
    EXPECT_EQ(commandAt(tree, ":SYST:ERR:NXT"), &kSet);
    EXPECT_EQ(tree.registerCommand(":PLAY:SRC", &kSet, 1, be), BUILD_CONFLICTING_KEYWORD);
    // SOURce without its alias list is a different definition with the same forms. Accepting it
    // would leave two siblings that answer to one name.
    EXPECT_EQ(tree.registerCommand(":PLAY:SOURce:LEVel", &kSet, 1, be), BUILD_CONFLICTING_KEYWORD);
    // Here the keywords agree in full, so the clash is found at the command and not at a keyword.
    EXPECT_EQ(tree.registerCommand(":PLAY:SOURce(|:SRC):TYPE", &kOther, 1, be), BUILD_CONFLICTING_COMMAND);
}

TEST(ParseTree, DefaultNodesMayNotHideOrDoubleKeywords)
{
    struct Row {
        const char* definition;
        int type;
    };
    ParseTree tree;
    BuildError be;
    // The rows work on this one tree, and accepted rows stay in it for the rows that follow.
    for (const char* d :
         {":SOURce[:FREQuency]:CENTer", ":SYSTem:ERRor[:NEXT]", ":ROUTe:CENTer", ":DEEP[:B][:C]:D", ":OUTPut:Y"})
        ASSERT_EQ(tree.registerCommand(d, &kSet, 1, be), 0) << d << be.text;
    // Type 3 means that two commands could be reached by one header once default levels are left
    // out. CENTer below [:FREQuency] already answers to :SOUR:CENT, so a direct CENTer is refused,
    // and CENTer4 too because both cover suffix 1. Type 4 is a second default child under one
    // parent. :OUTPut:CENTer passes, since the default Z there holds no CENTer.
    for (const Row& r : std::vector<Row>{{":SOURce:CENTer", 3}, // would make the promoted CENTer unreachable
                                         {":SOURce:CENTer4", 3},
                                         {":ROUTe[:FREQuency]:CENTer", 3}, // unreachable under ROUTe:CENTer
                                         {":DEEP:D", 3},                    // two default levels down
                                         {":DEEP[:B]:D", 3},
                                         {":OUTPut[:Z]:Y4", 0}, // suffixes 2 to 4 still reach it
                                         {":SOURce[:POWer]:LEVel", 4}, // a second default node
                                         {":SYSTem:ERRor[:ALL]", 4},
                                         {":SOURce:FREQuency", 2},
                                         {":SOURce[:FREQuency]:SPAN", 0},
                                         {":OUTPut:CENTer", 0}}) {
        EXPECT_EQ(tree.registerCommand(r.definition, &kSet, 1, be), r.type) << r.definition;
        EXPECT_EQ(be.type, r.type) << r.definition;
    }
    tree.registerCommand(":SOURce:CENTer", &kSet, 1, be);
    EXPECT_EQ(be.text, "This command is conflicting with a promoted keyword - In Package 1,  at  :SOURce:CENTer\n");
    // The refused default node under ROUTe was taken out again: another one fits there now.
    EXPECT_EQ(tree.registerCommand(":ROUTe[:POWer]", &kSet, 1, be), 0) << be.text;
    // CENTer is reached by skipping a default level, not from the root, so the bare header finds
    // nothing.
    EXPECT_EQ(commandAt(tree, ":CENT"), nullptr);
    EXPECT_EQ(commandAt(tree, ":SOUR:CENT"), &kSet);
    // The walk has to skip two default levels in a row, B and then C, to find D.
    EXPECT_EQ(commandAt(tree, ":DEEP:D"), &kSet);
}

TEST(Packages, ConflictRulesSettleACommandMetAtTheSameHeader)
{
    using CR = ConflictRule;
    struct Row {
        CR first, second;
        int rc;                    // of loading the second package
        const ActionBlock* active; // after the second load
        const ActionBlock* back;   // after unloading the package that is active
    };
    // Both packages claim the same header with different records, so a lookup shows which package
    // is in force.
    const CommandRow firstRows[] = {{":PLAY:ASI:FORMat", &kSet}};
    const CommandRow secondRows[] = {{":PLAY:ASI:FORMat", &kOther}};
    // OVERRIDE and FIXED take over a command that INHERIT holds, and OVERRIDE also replaces
    // OVERRIDE. An INHERIT command loaded over OVERRIDE succeeds but waits underneath and appears
    // once the first package goes. A FIXED command gives way to nobody, and two INHERIT packages
    // cannot settle who leads. When NONE meets another rule the rules do not fit; two NONE
    // packages give the ordinary command conflict.
    for (const Row& r : std::vector<Row>{{CR::INHERIT, CR::OVERRIDE, 0, &kOther, &kSet},
                                         {CR::OVERRIDE, CR::OVERRIDE, 0, &kOther, &kSet},
                                         {CR::INHERIT, CR::FIXED, 0, &kOther, &kSet},
                                         {CR::OVERRIDE, CR::INHERIT, 0, &kSet, &kOther},
                                         {CR::FIXED, CR::OVERRIDE, BUILD_FIXED_CCR, &kSet, nullptr},
                                         {CR::FIXED, CR::INHERIT, BUILD_FIXED_CCR, &kSet, nullptr},
                                         {CR::INHERIT, CR::INHERIT, BUILD_INHERIT_CCR, &kSet, nullptr},
                                         {CR::OVERRIDE, CR::FIXED, BUILD_PACKAGE_RULES, &kSet, nullptr},
                                         {CR::NONE, CR::OVERRIDE, BUILD_PACKAGE_RULES, &kSet, nullptr},
                                         {CR::INHERIT, CR::NONE, BUILD_PACKAGE_RULES, &kSet, nullptr},
                                         {CR::NONE, CR::NONE, BUILD_CONFLICTING_COMMAND, &kSet, nullptr}}) {
        // The label packs both rules into one number, the first in the tens place, so a failure
        // names its row.
        const int where = static_cast<int>(r.first) * 10 + static_cast<int>(r.second);
        ParseTree tree;
        // Room for packages must be set before the first load, otherwise loading is refused.
        tree.configurePackages(4);
        BuildError be;
        ASSERT_EQ(loadPackage(tree, 1, r.first, firstRows, be), 0) << be.text;
        EXPECT_EQ(loadPackage(tree, 2, r.second, secondRows, be), r.rc) << where;
        EXPECT_EQ(be.type, r.rc) << where;
        EXPECT_EQ(commandAt(tree, ":PLAY:ASI:FORM"), r.active) << where;
        EXPECT_EQ(tree.findPackage(2) != nullptr, r.rc == 0) << where; // a refused load leaves nothing
        if (r.rc != 0)
            continue;
        // Package 1 supplied kSet and package 2 kOther, so the active record gives the id to
        // unload.
        const int activeId = r.active == &kSet ? 1 : 2;
        ASSERT_EQ(unloadPackage(tree, activeId, be), 0);
        EXPECT_EQ(commandAt(tree, ":PLAY:ASI:FORM"), r.back) << where;
        // Subtracting from 3 gives the other id: 1 becomes 2 and 2 becomes 1.
        ASSERT_EQ(unloadPackage(tree, 3 - activeId, be), 0);
        EXPECT_TRUE(tree.root()->children.empty()) << where; // emptied nodes are dropped
    }
}

TEST(Packages, LoadingIsAllOrNothingAndCounted)
{
    const CommandRow base[] = {{":PLAY:LOOP", &kSet}};
    // The order matters: the first row succeeds and creates new nodes, then the second meets the
    // FIXED command. With the rows swapped there would be nothing to take back.
    const CommandRow extra[] = {{":PLAY:EXTRa:ONE", &kOther}, {":PLAY:LOOP", &kOther}};
    const CommandRow other[] = {{":OTHer", &kOther}};
    BuildError be;

    ParseTree plain;
    EXPECT_EQ(loadPackage(plain, 1, ConflictRule::OVERRIDE, base, be), BUILD_NO_PACKAGES);
    // No definition is involved in this error, so the place after the last "at" stays empty.
    EXPECT_EQ(be.text, "System not configured for packages - In Package 1,  at  \n");
    EXPECT_EQ(unloadPackage(plain, 1, be), BUILD_NO_PACKAGES);
    EXPECT_TRUE(plain.root()->children.empty());

    ParseTree tree;
    tree.configurePackages(2);
    ASSERT_EQ(loadPackage(tree, 1, ConflictRule::FIXED, base, be), 0);
    // The rows of this package clash with nothing in the tree, which leaves the repeated id as the
    // sole reason for refusal.
    EXPECT_EQ(loadPackage(tree, 1, ConflictRule::FIXED, other, be), BUILD_PACKAGE_ID);
    EXPECT_EQ(be.text, "Package ID conflicts - are you trying to load the same package twice? - In Package 1,  at  \n");
    // The second row fails: the first one is taken out again.
    EXPECT_EQ(loadPackage(tree, 2, ConflictRule::OVERRIDE, extra, be), BUILD_FIXED_CCR);
    EXPECT_EQ(be.text, "Can not modified a command with a FIXED CCR - In Package 2,  at  :PLAY:LOOP\n");
    EXPECT_EQ(commandAt(tree, ":PLAY:EXTR:ONE"), nullptr);
    // PLAY is back to its single child LOOP. A leftover EXTRa node would make this 2, even without
    // a command on it.
    EXPECT_EQ(tree.root()->children.front()->children.size(), 1u);
    EXPECT_EQ(tree.packageCount(), 1u);

    ASSERT_EQ(loadPackage(tree, 2, ConflictRule::OVERRIDE, other, be), 0);
    // Two packages are loaded and the limit is two. The rules alone would let OVERRIDE replace
    // OVERRIDE here, so it is the count that refuses the load.
    EXPECT_EQ(loadPackage(tree, 3, ConflictRule::OVERRIDE, other, be), BUILD_PACKAGE_REQUESTS);
    EXPECT_EQ(unloadPackage(tree, 9, be), BUILD_UNKNOWN);
    ASSERT_EQ(unloadPackage(tree, 2, be), 0);
    EXPECT_EQ(commandAt(tree, ":OTH"), nullptr);
    // The same load that was refused before now succeeds, because unloading package 2 gave its
    // place back.
    EXPECT_EQ(loadPackage(tree, 3, ConflictRule::OVERRIDE, other, be), 0);
    EXPECT_EQ(commandAt(tree, ":OTH"), &kOther);
    EXPECT_EQ(commandAt(tree, ":PLAY:LOOP"), &kSet);
}
