// Strings, booleans, enumerations and character data as parameters and as responses.
#include "orbitrax/KestrelSrc/booldto.h"
#include "orbitrax/KestrelSrc/chardto.h"
#include "orbitrax/KestrelSrc/enumdto.h"
#include "orbitrax/KestrelSrc/stringdto.h"
#include "tests/orbitrax/KestrelSrc/DtoCase.h"

using namespace kestrel;
using namespace kestrel::fixture;

// The code depends on what goes wrong: a ninth character is too much data (-150), a missing end
// quote or text after it is invalid data (-151), and text without quotes is the wrong type (-104).
// Only the quote that encloses the string has to be doubled inside it.
TEST(StringDto, QuotesLimitsAndTermination)
{
    // The echo hands back the parsed text unquoted; its maximum length is 8.
    checkEcho(":TEST:STR?", {
        {"\"ab\"\"c\"", "ab\"c"},
        {"'it''s'", "it's"},
        {"'say \"hi\"'", "say \"hi\""},
        {"\"\"", ""},
        {"'12345678'", "12345678"},
        {"'123456789'", "", -150, "String data error,String too large"},
        {"'abc", "", -151, "Invalid string data,Premature termination"},
        {"'abc'x", "", -151, "Invalid string data,Unexpected input following string data"},
        {"abc", "", -104, "Data type error,Unrecognized string data"},
    });
    // The response doubles each double quote again.
    Session s;
    EXPECT_EQ(s.send({":PLAY:LOAD:FILE \"a\"\"b\"\"\"", ":PLAY:LOAD:FILE?"}), (std::vector<std::string>{"\"a\"\"b\"\"\""}));
    // The quotes used for input are not remembered: a string sent in single quotes comes back in
    // double quotes.
    EXPECT_EQ(s.send({":PLAY:LOAD:FILE 'x\"y'", ":PLAY:LOAD:FILE?"}), (std::vector<std::string>{"\"x\"\"y\""}));
}

TEST(BoolDto, OnOffAndNumbers)
{
    // A number is rounded before it is tested for zero, so 0.5 and -0.5 become 1 and -1 and mean
    // ON, while 0.4 becomes 0 and means OFF. A quoted 'ON' is string data and not a boolean.
    checkEcho(":TEST:BOOL?", {
        {"ON", "1"},
        {"on", "1"},
        {"1", "1"},
        {"0.5", "1"},
        {"-0.5", "1"},
        {"2", "1"},
        {"OFF", "0"},
        {"0", "0"},
        {"0.4", "0"},
        {"OF", "", -140, "Character data error,Expected ON|OFF value"},
        {"ONOFFONOFFONO", "", -140, "Character data error,Expected ON|OFF value"},
        {"ON1", "", -140, "Character data error,Expected ON|OFF value"},
        {"'ON'", "", -104, "Data type error,Unrecognized boolean data"},
        {"ON OFF", "", -102, "Syntax error,Unexpected input following bool data"},
    });
}

// INTE fails because it lies between the short and the long form, and SLOT5 because its suffix is
// out of range. Thirteen letters are refused for their length (-144), not as an unknown name
// (-141).
TEST(EnumDto, TokensMatchLikeKeywords)
{
    // Parsed tokens are written back in long form; -1 entries never match.
    checkEcho(":TEST:ENUM?", {
        {"INT", "INTERNAL"},
        {"INTERNAL", "INTERNAL"},
        {"internal", "INTERNAL"},
        {"ext", "EXTERNAL"},
        {"SLOT3", "SLOT3"},
        {"SLOT", "SLOT"},
        {"INTE", "", -141, "Invalid character data,Invalid enumeration"},
        {"ASI", "", -141, "Invalid character data,Invalid enumeration"},
        {"SLOT5", "", -141, "Invalid character data,Invalid enumeration"},
        {"ABCDEFGHIJKLM", "", -144, "Character data too long,Exceeds 12 characters"},
        {"INT-", "", -141, "Invalid character data,Unexpected input following character data"},
        {"1", "", -104, "Data type error,Unrecognized character data"},
    });
    // Character data has no table to match, so any word is accepted and turned into upper case. An
    // underscore may appear inside the word but not at its start.
    checkEcho(":TEST:CHAR?", {
        {"abc_1", "ABC_1"},
        {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
        {"ABCDEFGHIJKLM", "", -144, "Character data too long,Exceeds 12 characters"},
        {"_A", "", -101, "Invalid character,Unexpected character found"},
    });
}

TEST(EnumDto, RepliesInShortFormAndRefuseUnknownValues)
{
    auto table = EnumTable::make({{"INTernal", 0}, {"OVERwrite", 5}, {"SLOT4", 7}});
    ASSERT_TRUE(table);
    std::string s;
    ErrorInfo e;
    EXPECT_EQ(EnumDto::reply(table, 0)->format(s, e), 0);
    // format appends to the string it is given, so the comma ends up between the two tokens.
    s.push_back(',');
    EXPECT_EQ(EnumDto::reply(table, 5)->format(s, e), 0);
    EXPECT_EQ(s, "INT,OVER");
    // The values in the table are 0, 5 and 7, so 3 has no token to write.
    EXPECT_EQ(EnumDto::reply(table, 3)->format(s, e), -1);
    EXPECT_EQ(e.code, -120);
    EXPECT_STREQ(e.message, "Invalid Token Value");
    EXPECT_EQ(table->helpText(), "INTernal|OVERwrite|SLOT[1]");
    // A value without a token, through a query handler.
    Session sess;
    sess.send(":SYST:MODE REC");
    // The value is stored directly because no message could set a mode that has no token. The
    // query must then queue an error and send nothing.
    settings().mode = 2;
    EXPECT_TRUE(sess.send(":SYST:MODE?").empty());
    EXPECT_EQ(sess.codes(), std::vector<int>{-120});
    // A mnemonic marks its short form with capitals, so one written entirely in small letters
    // yields no table.
    EXPECT_FALSE(EnumTable::make({{"lower", 0}}));
}
