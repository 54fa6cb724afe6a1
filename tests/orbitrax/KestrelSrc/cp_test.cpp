// Program messages in, responses and error queue out, through the in-memory driver.
#include "orbitrax/KestrelSrc/cp.h"

#include "tests/orbitrax/KestrelSrc/KestrelFixture.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::fixture;

namespace {

// One scenario for a single session. All messages are fed before the processor runs once, so
// responses and errors list the outcome of the whole session, in order. A message that answers
// nothing adds no entry to responses.
struct Case {
    std::vector<std::string> messages;
    std::vector<std::string> responses;
    std::vector<std::pair<int, std::string>> errors; // code, table text "," message
};

// Runs one Case in its own Session, so a setting or error left by one row cannot reach the next.
// The comparison is exact: an extra response or an extra queued error fails just as a missing one
// does.
void check(const Case& c)
{
    Session s;
    // ASSERT leaves only this function, so when the command tree cannot be built the calling test
    // still goes on to its next row.
    ASSERT_EQ(s.buildError.type, 0) << s.buildError.text;
    // Whatever the driver has collected before this point is dropped, so that only output caused
    // by the case's own messages is compared.
    s.driver.responses.clear();
    for (const auto& m : c.messages)
        s.driver.feedMessage(m);
    s.cp.run();
    // The first message labels a failure. The empty check is needed because front() on an empty
    // vector is undefined.
    std::string where = c.messages.empty() ? "" : c.messages.front();
    EXPECT_EQ(s.driver.responses, c.responses) << where;
    EXPECT_EQ(s.errors(), c.errors) << where;
}

// Builds a header of exactly len characters from keywords of at most 12 letters, so that the total
// length is the only limit it can hit. For 99 the loop adds seven blocks of 13 (91) and the tail
// adds a colon and 7 letters; for 100 the tail has 8 letters.
std::string header(size_t len)
{
    std::string h;
    while (h.size() + 13 <= len)
        h += ":ABCDEFGHIJKL";
    // The loop leaves 1 to 12 characters to fill. One goes to the colon, so substr asks for at
    // most 11 letters and never runs past the 12 there are.
    if (h.size() < len)
        h += ":" + std::string("ABCDEFGHIJKL").substr(0, len - h.size() - 1);
    return h;
}

// The error text is the standard text and the detail message joined by a comma, which is the form
// that errors() returns and the rows below compare with.
const std::pair<int, std::string> kNotFound{-113, "Undefined header,Command not found"};

} // namespace

TEST(CommandProcessor, HeadersReachTheirCommandInLongShortAndDefaultForms)
{
    // The same query is reached by short and long keywords in any letter case, with the default
    // NEXT node written or left out, and with or without the colon at the start of a message.
    for (const char* m : {":syst:err?", ":SYSTEM:ERROR?", ":SYST:ERR:NEXT?", "SYSTem:ERRor:NEXT?", ":SyStEm:ErR?"})
        check({{m}, {"0,\"No error\""}, {}});
    // A keyword matches in its short or its long form, nothing in between: SYSTE is longer than
    // SYST but is not SYSTEM.
    check({{":SYSTE:ERR?"}, {}, {kNotFound}});
    check({{":SYST:ERRO?"}, {}, {kNotFound}});
    // Suffix 1 means the same as no suffix, even on keywords that take no other number.
    check({{":SYST1:ERR1?"}, {"0,\"No error\""}, {}});
    // The text set through SLOT4 comes back through plain SLOT, so both suffixes reach the same
    // command and the same stored value. SLOT5 is past the allowed range and fails as an unknown
    // header.
    check({{":TEST:SLOT4:TEXT 'x';:TEST:SLOT:TEXT?"}, {"\"x\""}, {}});
    check({{":TEST:SLOT5:TEXT?"}, {}, {kNotFound}});
    check({{":SYST2:ERR?"}, {}, {kNotFound}});
}

// A message gives one response message however many queries it holds. The answers are joined by
// semicolons in query order, and common and tree commands mix freely.
TEST(CommandProcessor, StatusQueriesAfterStartJoinInOneResponse)
{
    check({{"*ese?;*sre?"}, {"32767;0"}, {}});
    check({{"*ESE?;*SRE?;*STB?;*ESR?;:SYST:ERR?"}, {"32767;0;0;0;0,\"No error\""}, {}});
}

TEST(CommandProcessor, FormAndPathErrors)
{
    // The code tells how far the lookup got. A header that exists but lacks the query or the set
    // form gives -100, while one that stops on a mere branch, such as :PLAY:CLOCk, gives -113. In
    // the relative rows, SOURce after :PLAY:CLOCk:RATE becomes :PLAY:CLOCk:SOURce. A common
    // command such as *CLS leaves that path alone, and a new message resets it to the root, so a
    // bare LOOP ON is not found there.
    const std::vector<Case> cases = {
        {{":PLAY:STARt?"}, {}, {{-100, "Command error,Query not allowed"}}},
        {{"*IDN"}, {}, {{-100, "Command error,Command not allowed"}}},
        {{"*ESR 1"}, {}, {{-100, "Command error,Command not allowed"}}},
        {{":PLAY?"}, {}, {kNotFound}},
        {{":PLAY:CLOCk?"}, {}, {kNotFound}},
        {{":PLAY:CLOCk 1"}, {}, {kNotFound}},
        {{"*RST 1"}, {}, {{-108, "Parameter not allowed,Too many parameters"}}},
        {{"*RST ,"}, {}, {{-103, "Invalid separator,Illegal comma detected"}}},
        {{"*RST ;"}, {}, {}},
        {{"*RST @"}, {}, {{-101, "Invalid character,Unexpected character found"}}},
        {{":PLAY:LOOP? ON"}, {}, {{-108, "Parameter not allowed,Too many parameters"}}},
        // A relative header is looked up under the previous header's parent node.
        {{":PLAY:CLOCk:RATE 10;SOURce EXTernal", ":PLAY:CLOC:SOUR?;RATE?"}, {"EXT;1.00000000E+01"}, {}},
        {{":PLAY:CLOC:RATE:RATI 3,7;RATI?"}, {"3,7"}, {}},
        {{":PLAY:LOOP OFF;*CLS;PACKet 204", ":PLAY:PACK?"}, {"204"}, {}},
        {{":PLAY:LOOP OFF;:SYST:MODE REC;MODE?"}, {"REC"}, {}},
        {{"LOOP OFF"}, {}, {kNotFound}},
        {{":PLAY:LOOP OFF", "LOOP ON"}, {}, {kNotFound}},
        {{":SYST:ERR?;ERR?"}, {"0,\"No error\";0,\"No error\""}, {}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(CommandProcessor, HeaderSyntaxErrors)
{
    // Limits are tested in pairs, on and just past the edge. A header of 99 characters, or one of
    // 13 keywords, passes the syntax checks and fails only in the lookup with -113. One more
    // character gives -112 and one more keyword gives -110. A keyword may have 12 characters, and
    // a suffix of seven digits is already too long.
    const std::vector<Case> cases = {
        {{header(99)}, {}, {kNotFound}},
        {{header(100)}, {}, {{-112, "Program mnemonic too long,Command header too long"}}},
        {{"@FOO"}, {}, {{-110, "Command header error,Illegal leading character"}}},
        {{"1FOO"}, {}, {{-110, "Command header error,Illegal leading character"}}},
        {{"*IDN:X?"}, {}, {{-110, "Command header error,Colons are not allowed in common commands"}}},
        {{":PLAY:"}, {}, {{-110, "Command header error,Illegal trailing colon on header"}}},
        {{":A:B:C:D:E:F:G:H:I:J:K:L:M:N"}, {}, {{-110, "Command header error,Too many keywords in header"}}},
        {{":A:B:C:D:E:F:G:H:I:J:K:L:M"}, {}, {kNotFound}},
        {{":PLAY:LO?OP"}, {}, {{-110, "Command header error,Illegal character in header"}}},
        {{":PLAY:LOOP#1"}, {}, {{-110, "Command header error,Illegal character in header"}}},
        {{":PLAY::LOOP"}, {}, {{-102, "Syntax error,Illegal header"}}},
        {{":PLAY:1LOOP"}, {}, {{-102, "Syntax error,Illegal leading character in keyword"}}},
        {{":PLAY:ABCDEFGHIJKLM"}, {}, {{-112, "Program mnemonic too long,Keyword exceeds 12 characters"}}},
        {{":PLAY:A1234567"}, {}, {{-112, "Program mnemonic too long,Suffix too long"}}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(CommandProcessor, SeparatorsAndTermination)
{
    // What a stray comma means depends on the pattern. After the single boolean of LOOP it
    // announces a parameter that cannot exist (-108). After a file name, where the list may go on,
    // a comma with nothing behind it is a bad separator (-103). RATIo needs its comma, so leaving
    // it out is a missing parameter (-109). Of two file names the query returns the first.
    const std::vector<Case> cases = {
        {{":PLAY:LOOP ON,"}, {}, {{-108, "Parameter not allowed,Too many parameters"}}},
        {{":PLAY:LOOP ON,OFF"}, {}, {{-108, "Parameter not allowed,Too many parameters"}}},
        {{":PLAY:LOOP ON OFF"}, {}, {{-102, "Syntax error,Unexpected input following bool data"}}},
        {{":PLAY:LOOP"}, {}, {{-109, "Missing parameter,Unexpected termination detected"}}},
        {{":PLAY:LOOP ;*OPC"}, {}, {{-109, "Missing parameter,Unexpected termination detected"}}},
        {{":PLAY:CLOCk:RATE:RATIo 1"}, {}, {{-109, "Missing parameter,Comma not found"}}},
        {{":PLAY:CLOCk:RATE:RATIo 1 2"}, {}, {{-120, "Numeric data error,Unrecognized NRf data"}}},
        {{":PLAY:CLOCk:RATE:RATIo 1,"}, {}, {{-109, "Missing parameter,Unexpected termination detected"}}},
        {{":PLAY:CLOCk:RATE:RATIo 1 , 2;RATIo?"}, {"1,2"}, {}},
        {{":LOOPrecord:LOG:FILE 'a.log',"}, {}, {{-103, "Invalid separator,Unexpected comma found"}}},
        {{":LOOPrecord:LOG:FILE 'a.log',x"}, {}, {{-108, "Parameter not allowed,Unexpected character found"}}},
        {{":LOOPrecord:LOG:FILE 'a.log','b.log';FILE?"}, {"\"a.log\""}, {}},
        {{":LOOPrecord:LOG:FILE 'a.log' 'b.log'"}, {}, {{-151, "Invalid string data,Unexpected input following string data"}}},
        {{":PLAY:LOOP @"}, {}, {{-101, "Invalid character,Unexpected character found"}}},
    };
    for (const Case& c : cases)
        check(c);
    // A parameter list holds at most 128 data objects.
    std::string files = ":LOOPrecord:LOG:FILE 'f'";
    // The string already holds one name, so counting from 1 adds 127 more and reaches exactly 128.
    for (int i = 1; i < 128; ++i)
        files += ",'f'";
    // The full list of 128 must run without any error. The next check adds a single name, so the
    // limit itself is the only possible cause of its failure.
    check({{files}, {}, {}});
    check({{files + ",'f'"}, {}, {{-100, "Command error,Too many parameters"}}});
}

TEST(CommandProcessor, RegistrationRefusesBrokenPatterns)
{
    // Each pattern breaks one rule: an enumeration without a table, two d places with only one
    // factory, a single d after Q2, and arbitrary ASCII used as a parameter. The refusal must come
    // at registration, before any message is parsed.
    static const ParamPattern noTable{"d", {DtoFactory{DTO_ENUM, 0, nullptr, true}}};
    static const ParamPattern tooFew{"Q2dd", {numberFactory()}};
    static const ParamPattern badText{"Q2d", {numberFactory()}};
    static const ParamPattern arb{"d", {DtoFactory{DTO_ARBASCII, 0, nullptr, true}}};
    void (*nop)(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&) =
        [](CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&) {};
    for (const ParamPattern* p : {&noTable, &tooFew, &badText, &arb}) {
        // The block is declared before the tree and so is destroyed after it, which keeps it valid
        // for as long as the tree may refer to it. A new tree for each pattern also keeps :X from
        // being registered twice.
        const ActionBlock block{0x5000A, p, nullptr, nop, nullptr};
        ParseTree tree;
        BuildError be;
        EXPECT_EQ(tree.registerCommand(":X", &block, 1, be), BUILD_UNKNOWN) << p->text;
    }
}

TEST(CommandProcessor, PatternsWithOptionalAlternativeAndRepeatedParts)
{
    // These commands echo their parsed parameters as one string, which shows what the pattern
    // accepted. Quotes inside the echo are doubled, so 1,'a' comes back as "1,""a""". OPT takes
    // one number and perhaps a second, ALT a word or a number, NEST up to five numbers, and PAIR
    // alternates numbers and strings and may stop after a number.
    const std::vector<Case> cases = {
        {{":TEST:OPT? 1"}, {"\"1\""}, {}},
        {{":TEST:OPT? 1,2"}, {"\"1,2\""}, {}},
        {{":TEST:OPT? 1 2"}, {}, {{-120, "Numeric data error,Unrecognized NRf data"}}},
        {{":TEST:OPT? 1,2,3"}, {}, {{-108, "Parameter not allowed,Too many parameters"}}},
        {{":TEST:OPT? 1,"}, {}, {{-103, "Invalid separator,Unexpected comma found"}}},
        {{":TEST:OPT? 1,'x'"}, {}, {{-108, "Parameter not allowed,Unexpected character found"}}},
        {{":TEST:ALT? NONE"}, {"\"NONE\""}, {}},
        {{":TEST:ALT? 12"}, {"\"12\""}, {}},
        {{":TEST:ALT? 'x'"}, {}, {{-104, "Data type error,No Alternate Data Types Succeeded"}}},
        {{":TEST:NEST? 1,2"}, {"\"1,2\""}, {}},
        {{":TEST:NEST? 1,2,3,4"}, {"\"1,2,3,4\""}, {}},
        {{":TEST:NEST? 1,2,3,4,5"}, {"\"1,2,3,4,5\""}, {}},
        {{":TEST:NEST? 1,2,3,4,5,6"}, {}, {{-108, "Parameter not allowed,Too many parameters"}}},
        {{":TEST:PAIR? 1,'a',2,'b'"}, {"\"1,\"\"a\"\",2,\"\"b\"\"\""}, {}},
        {{":TEST:PAIR? 1,'a',2"}, {"\"1,\"\"a\"\",2\""}, {}},
        {{":TEST:PAIR? 'a'"}, {}, {{-104, "Data type error,Unrecognized numeric data"}}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(CommandProcessor, ErrorsDiscardTheRestOfTheMessageExceptExecutionErrors)
{
    // The event register shows what was skipped. FOO is a command error, which sets bit 5 (32),
    // and the value survives because the *CLS behind it never runs. A failed STARt is an execution
    // error (16), after which *OPC still runs and adds 1, giving 17. Answers made before an error
    // are still sent, and empty units between semicolons are ignored.
    const std::vector<Case> cases = {
        {{"FOO;*CLS", "*ESR?"}, {"32"}, {kNotFound}},
        {{":PLAY:STARt;*OPC", "*ESR?"}, {"17"}, {{-200, "Execution error,Data file not selected"}}},
        // After an execution error a relative header starts from the root again.
        {{":PLAY:LOOP OFF;STARt;LOOP ON", ":PLAY:LOOP?"}, {"0"}, {{-200, "Execution error,Data file not selected"}, kNotFound}},
        {{":PLAY:LOOP OFF;FOO;:PLAY:LOOP ON", ":PLAY:LOOP?"}, {"0"}, {kNotFound}},
        {{"*OPT?;FOO;*OPT?"}, {"0"}, {kNotFound}},
        {{";;"}, {}, {}},
        {{":PLAY:LOOP OFF;", ":PLAY:LOOP?"}, {"0"}, {}},
        {{""}, {}, {}},
        {{" ; *OPT? ;; *OPT? ; "}, {"0;0"}, {}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(CommandProcessor, NothingMayFollowArbitraryAscii)
{
    // Arbitrary ASCII has no end mark of its own except the end of the message, so nothing could
    // be told apart from it if more output followed. The *IDN? answer is still sent; only the
    // later query is refused.
    check({{"*IDN?;*OPT?"},
           {"VELMORA, ZR5000, V4.11, H01, C02"},
           {{-440, "Query UNTERMINATED after indefinite response,No further parameters allowed following output of "
                   "arbitrary data"}}});
    // As the last query of a message *IDN? is allowed, and the restriction does not carry over
    // into the next message.
    check({{"*OPT?;*IDN?"}, {"0;VELMORA, ZR5000, V4.11, H01, C02"}, {}});
    check({{"*IDN?", "*OPT?"}, {"VELMORA, ZR5000, V4.11, H01, C02", "0"}, {}});
}

TEST(CommandProcessor, HandlersRefuseValuesTheyCannotUse)
{
    // Integers are rounded with halves going away from zero: 2.5 gives 3, -2.5 gives -3 and 2.49
    // gives 2. MAX and INF parse as numeric data, so it is the handler that turns them down. A
    // refused value must leave the setting as it was, which the queries after *ESE, *SRE and RATE
    // confirm. An error without a detail message has no comma after its text.
    const std::vector<Case> cases = {
        {{":TEST:INT? 2.5;INT? -2.5;INT? 2.49;INT? #HFF"}, {"3;-3;2;255"}, {}},
        {{":TEST:INT MAX"}, {}, {{-224, "Illegal parameter value,Numeric keyword not allowed"}}},
        {{":TEST:INT? INF"}, {}, {{-224, "Illegal parameter value,Numeric keyword not allowed"}}},
        {{":TEST:INT 1E20"}, {}, {{-222, "Data out of range"}}},
        {{"*ESE 32768", "*ESE?"}, {"32767"}, {{-222, "Data out of range"}}},
        {{"*SRE -1", "*SRE?"}, {"0"}, {{-222, "Data out of range"}}},
        {{":PLAY:CLOC:RATE 251", ":PLAY:CLOC:RATE?"}, {"1.93926580E+01"}, {{-200, "Execution error,out of range"}}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(CommandProcessor, ErrorDetailIsTheInputUpToTheError)
{
    // Reading the error through SYST:ERR? adds a third part, the input as received, and also
    // empties the queue, which is why no errors are expected here.
    check({{":FOO", ":SYST:ERR?"}, {"-113,\"Undefined header,Command not found,:FOO\""}, {}});
    // The message ends inside the string, so the detail includes the opening quote. It is doubled
    // because the whole error text is itself sent as a quoted string.
    check({{":PLAY:LOAD:FILE \"ab", ":SYST:ERR?"},
           {"-151,\"Invalid string data,Premature termination,:PLAY:LOAD:FILE \"\"ab\""},
           {}});
    // The history runs across the pieces a message arrives in.
    Session p;
    // The header is split twice inside its keyword, and only the third piece ends the message. The
    // detail must still show :FOO in full.
    p.driver.feed(":F");
    p.driver.feed("O");
    p.driver.feedMessage("O");
    p.driver.feedMessage(":SYST:ERR?");
    p.cp.run();
    EXPECT_EQ(p.driver.responses, std::vector<std::string>{"-113,\"Undefined header,Command not found,:FOO\""});
    // Only the last 99 bytes of the message are kept.
    const std::string longMsg = "*OPT?;" + std::string(200, ' ') + std::string(20, ';') + ":X";
    // The message has 6 + 200 + 20 + 2 = 228 bytes. The last 99 are 77 blanks, the 20 semicolons
    // and :X, so the *OPT? at the front has dropped out of the history although it was executed.
    Session s;
    s.send({longMsg, ":SYST:ERR?"});
    // Response 0 belongs to the leading *OPT?. The size is asserted because the next line would
    // otherwise index past the end.
    ASSERT_EQ(s.driver.responses.size(), 2u);
    EXPECT_EQ(s.driver.responses[1], "-113,\"Undefined header,Command not found," + longMsg.substr(longMsg.size() - 99) + "\"");
}

TEST(CommandProcessor, TerminatorsAndMessageBoundaries)
{
    Session s;
    // LF ends a message inside one transport message; CR is white space unless it carries END.
    s.driver.feedMessage("*OPT?\n*OPT?");
    s.driver.feedMessage("*OPT?\r");
    // The second argument puts END on the last byte, so this CR closes the message without a call
    // to endMessage, and the feed after it starts a new one.
    s.driver.feed("*OPT?\r", true);
    s.driver.feed("*OPT?");
    s.driver.endMessage();
    s.cp.run();
    // Five answers are expected: two from the message split by LF and one from each of the other
    // three.
    EXPECT_EQ(s.driver.responses, (std::vector<std::string>{"0", "0", "0", "0", "0"}));
    EXPECT_TRUE(s.errors().empty());
    // A message handed over in pieces is one message.
    s.driver.responses.clear();
    // The first cut falls inside the keyword LOOP and the second just after a separator. One
    // joined response, 1;0, shows that neither cut was taken for a message end.
    s.driver.feed(":PLAY:LO");
    s.driver.feed("OP?;");
    s.driver.feed("*OPT?");
    s.driver.endMessage();
    s.cp.run();
    EXPECT_EQ(s.driver.responses, (std::vector<std::string>{"1;0"}));
}

TEST(CommandProcessor, ReportsQueriesAndMessageEndsToTheDriver)
{
    Session s;
    s.send({"*OPT?;*OPT?", ":PLAY:LOOP OFF", "FOO"});
    // Only the two *OPT? count. The set command is no query and FOO never reaches a command.
    EXPECT_EQ(s.driver.validQueries, 2);
    EXPECT_EQ(s.driver.eomParsed, 4); // three messages and the closing one
}

TEST(CommandProcessor, DriverEventsBecomeErrors)
{
    Session s;
    // Query errors arrive as tokens between messages. Each adds its own error to the queue, and
    // the message that follows it runs as usual.
    s.driver.feedToken(TOK_INTERRUPTED);
    s.driver.feedMessage("*OPT?");
    s.driver.feedToken(TOK_DEADLOCKED);
    s.driver.feedMessage("*OPT?");
    s.cp.run();
    EXPECT_EQ(s.driver.responses, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(s.codes(), (std::vector<int>{-410, -430}));
    EXPECT_EQ(s.driver.outputEnabled, 2);

    // Group execute trigger and device clear discard the rest of the message.
    s.driver.responses.clear();
    // The semicolon before the event completes the first *OPT?, so it answers. The second one lies
    // behind the event and is thrown away, which leaves one answer for each of the two messages.
    s.feedAroundEvent("*OPT?;", TOK_GET, "*OPT?");
    s.feedAroundEvent("*OPT?;", TOK_DEVCLEAR, "*OPT?");
    s.cp.run();
    EXPECT_EQ(s.driver.responses, (std::vector<std::string>{"0", "0"}));
    // The trigger is reported as an error, while the device clear discards its input silently. The
    // codes read earlier are gone, because reading the queue empties it.
    EXPECT_EQ(s.errors(), (std::vector<std::pair<int, std::string>>{{-105, "GET not allowed,Illegal Group Execute Trigger"}}));
}

TEST(CommandProcessor, NoDriverEventIsLost)
{
    // A long run of query errors before a device clear: every error is queued and the clear still
    // discards the rest of its message.
    Session s;
    // The first *OPT? is complete, yet no response is expected at all once the interruptions and
    // the clear have been handled. The bytes fed after the clear must not run either.
    s.driver.feed("*OPT?;");
    for (int i = 0; i < 40; ++i)
        s.driver.feedToken(TOK_INTERRUPTED);
    s.driver.feedToken(TOK_DEVCLEAR);
    s.driver.feed("*OPT?");
    s.driver.endMessage();
    s.cp.run();
    EXPECT_TRUE(s.driver.responses.empty());
    EXPECT_EQ(s.codes(), std::vector<int>(40, -410));

    // A trigger met while the rest of a failed message is skipped is recorded, and the next message
    // still runs.
    s.driver.responses.clear();
    // FOO-like failure comes first, so the trigger arrives while the processor is only looking for
    // the end of the message. It must be noticed there too, hence -113 followed by -105.
    s.feedAroundEvent(":NOPE;*OPT?", TOK_GET, ";*OPT?");
    s.driver.feedMessage("*OPT?");
    s.cp.run();
    EXPECT_EQ(s.driver.responses, std::vector<std::string>{"0"});
    EXPECT_EQ(s.codes(), (std::vector<int>{-113, -105}));
}

TEST(CommandProcessor, AnEventThatDiscardsTheMessageEndsTheUnitItCuts)
{
    // Bytes on both sides of a trigger or a device clear never join: the unit that the event cuts
    // does not run (its parameters may be incomplete), only the event's own error is queued, and the
    // rest of the message is discarded.
    struct Row {
        // The bytes fed before and after the event, all within one message.
        std::string before, after;
        uint8_t event;
        std::vector<int> codes;
    };
    // Each row cuts a unit at another kind of place: in a number, after a finished number, in a
    // header, before a parameter, in an exponent and in a string. With *ESE 1|6 a careless parser
    // would store 1 or 16. The cut string must not add an error of its own.
    for (const Row& r : std::vector<Row>{
             {"*ESE 1", "6", TOK_GET, {-105}},
             {"*ESE 1", "6", TOK_DEVCLEAR, {}},
             {"*ESE 16", ";*ESE 2", TOK_GET, {-105}},
             {"*ES", "E 16", TOK_GET, {-105}},
             {"*ESE ", "16", TOK_ARB_UNTERMINATED, {-440}},
             {"*ESE 1E", "1", TOK_GET, {-105}},
             {":PLAY:LOAD:FILE 'b.t", "rp';*ESE 16", TOK_GET, {-105}},
         }) {
        SCOPED_TRACE(r.before + "|" + r.after);
        Session s;
        s.feedAroundEvent(r.before, r.event, r.after);
        // A second message proves that parsing resumes at the message boundary. It reads both
        // settings a cut unit could have changed, and 32767 and a.trp are their values in a fresh
        // session.
        s.driver.feedMessage("*ESE?;:PLAY:LOAD:FILE?");
        s.cp.run();
        EXPECT_EQ(s.driver.responses, std::vector<std::string>{"32767;\"a.trp\""});
        EXPECT_EQ(s.codes(), r.codes);
    }
    // Events after which parsing goes on (query errors, output passed again) come from the output
    // side, whenever the transport has them: they do not cut the input.
    Session s;
    // The interruption falls between the digits 1 and 6, and the number must still be read as 16.
    // The second event sits between the parameter and its semicolon.
    s.driver.feed("*ESE 1");
    s.driver.feedToken(TOK_INTERRUPTED);
    s.driver.feed("6");
    s.driver.feedToken(TOK_OUTPUT_ON);
    s.driver.feed(";*ESE?");
    s.driver.endMessage();
    s.cp.run();
    EXPECT_EQ(s.driver.responses, std::vector<std::string>{"16"});
    EXPECT_EQ(s.codes(), std::vector<int>{-410});
}

TEST(CommandProcessor, ClosingTokenInsideAStringStopsTheProcessor)
{
    Session s;
    s.driver.feed(":PLAY:LOAD:FILE 'abc");
    s.driver.feedToken(TOK_CLOSE);
    s.driver.feedMessage("*OPT?"); // never read
    s.cp.run();
    EXPECT_TRUE(s.driver.responses.empty());
    // The close token ends the open string with an ordinary string error and then ends run(), so
    // the message queued behind it stays unread.
    EXPECT_EQ(s.codes(), (std::vector<int>{-151}));
}

namespace {

// Fails without adding any reply, to show how *LRN? treats a query it cannot complete.
void failingQuery(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo& e, DtoList&)
{
    e.set(-200, "broken");
}
// Answers ten times the suffix of the first keyword, so each value in the learn string reveals
// which suffix the query was called with: :OUTP2 gives 20.
void levelQuery(CommandProcessor&, DtoList&, Driver&, const Header& h, ErrorInfo&, DtoList& r)
{
    r.replyInt(h.keywords[0].suffix * 10);
}
// A set handler without effect, for blocks whose tests look only at the query or at the header
// lookup.
void nothing(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&) {}

} // namespace

TEST(CommandProcessor, LearnWritesIncludedCommandsWithCompressedHeaders)
{
    Session s;
    // A header is shortened when it shares the parent of the one before it: MODE follows
    // :SYST:KLOC directly. CLOC:DEF:RATE:RATI can continue from :PLAY:PACK, but the next command
    // then needs its full path, because the parent is now :PLAY:CLOC:DEF:RATE.
    const std::string expected =
        ":SYST:KLOC 0;MODE PLAY;STAN ARIB;:DISP:VIEW:FORM DEC;:PLAY:LOAD:FILE \"a.trp\";:PLAY:PACK 188;"
        "CLOC:DEF:RATE:RATI 1,1;:PLAY:CLOC:RATE:RATI 1,1;:PLAY:CLOC:SOUR INT;:PLAY:LOOP 1;"
        ":LOOP:LOG:FILE \"e:\\Orbitrax.log\";:TEST:SLOT1:TEXT \"a.trp\";"
        ":TEST:SLOT2:TEXT \"a.trp\";:TEST:SLOT3:TEXT \"a.trp\";:TEST:SLOT4:TEXT \"a.trp\"";
    EXPECT_EQ(s.send("*LRN?"), (std::vector<std::string>{expected}));
    EXPECT_TRUE(s.errors().empty());

    // The learn string is a program message that restores the settings it was taken from.
    s.send(":SYST:KLOC ON;MODE REC;STAN DVB;:PLAY:LOOP OFF;CLOC:SOUR EXT;RATE:RATI 3,7;:PLAY:PACK 204");
    const std::vector<std::string> changed = s.send("*LRN?");
    // Stops the test before changed[0] is used if *LRN? did not give exactly one response.
    ASSERT_EQ(changed.size(), 1u);
    // The round trip is made both ways: the first learn string brings the initial settings back,
    // then the second one brings the changed settings back. Each result must equal its source
    // character for character.
    s.send(std::string(expected));
    EXPECT_EQ(s.send("*LRN?"), (std::vector<std::string>{expected}));
    s.send(changed[0]);
    EXPECT_EQ(s.send("*LRN?"), changed);
    EXPECT_TRUE(s.errors().empty());
}

TEST(CommandProcessor, LearnExpandsSuffixesAndReportsFailingQueries)
{
    static const ParamPattern number{"d", {numberFactory()}};
    static const ActionBlock level{0x5002A, &number, nullptr, nothing, levelQuery};
    static const ActionBlock broken{0x5002A, &number, nullptr, nothing, failingQuery};
    static const ActionBlock lrn{0x50020, nullptr, nullptr, nullptr, learnQuery};
    {
        Session s;
        ParseTree tree;
        BuildError be;
        const CommandRow rows[] = {{"*LRN", &lrn}, {":OUTPut3:LEVel", &level}, {":OUTPut3:AUTO", &level}};
        ASSERT_EQ(loadCommandSet(tree, rows, 1, be), 0) << be.text;
        // This processor has its own small tree but shares the session's status and driver, so the
        // usual helpers still see its responses and errors. The session's own processor is not
        // run.
        CommandProcessor cp(tree, s.status, s.driver);
        s.driver.feedMessage("*LRN?");
        cp.run();
        // Every suffix of one command is written before the next command starts. The path changes
        // with each suffix, so no header can be shortened.
        EXPECT_EQ(s.driver.responses,
                  (std::vector<std::string>{":OUTP1:LEV 10;:OUTP2:LEV 20;:OUTP3:LEV 30;:OUTP1:AUTO 10;:OUTP2:AUTO 20;"
                                            ":OUTP3:AUTO 30"}));
    }
    {
        Session s;
        ParseTree tree;
        BuildError be;
        const CommandRow rows[] = {{"*LRN", &lrn}, {":A:B", &broken}};
        ASSERT_EQ(loadCommandSet(tree, rows, 1, be), 0);
        CommandProcessor cp(tree, s.status, s.driver);
        s.driver.feedMessage("*LRN?");
        cp.run();
        // One failing query spoils the whole learn string: no partial text is sent, and the
        // handler's own -200 is replaced by the single error -286.
        EXPECT_TRUE(s.driver.responses.empty());
        EXPECT_EQ(s.errors(), (std::vector<std::pair<int, std::string>>{{-286, "Program runtime error,*LRN query failed"}}));
    }
}

namespace {

// Handlers are plain function pointers and cannot capture anything, so they record the order of
// their calls here. It has to be cleared before a run whose order is compared.
std::string g_trace;

void traceSet(CommandProcessor&, DtoList&, Driver&, const Header& h, ErrorInfo&)
{
    g_trace += std::string(h.keywords[0].view()) + " ";
}
void traceQuery(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList& r)
{
    g_trace += "? ";
    r.replyInt(1);
}
// Records its run and then fails, so that the effect of a first failure on the deferred actions
// behind it can be seen.
void deferredA(CommandProcessor&, ErrorInfo& e)
{
    g_trace += "a ";
    e.set(-221, "coupled values conflict");
}
// Fails as well. Its letter must appear in the trace although its error must not reach the queue.
void deferredB(CommandProcessor&, ErrorInfo& e)
{
    g_trace += "b ";
    e.set(-222, "second failure is not reported");
}

} // namespace

TEST(CommandProcessor, DeferredActionsAndCoupling)
{
    // The number in each slot is the coupling identifier: 1 and 2 here, 7 for PLAIN and 100 to 132
    // for the generated commands, so no two blocks share one.
    static const ActionBlock coupledA{IAB_SET | IAB_COUPLING | IAB_DEFERRED | 0x10000, {traceSet, 1, deferredA}};
    static const ActionBlock coupledB{IAB_SET | IAB_COUPLING | IAB_DEFERRED | 0x10000, {traceSet, 2, deferredB}};
    static const ActionBlock query{0x50020, nullptr, nullptr, nullptr, traceQuery};
    static const ActionBlock plain{IAB_SET | IAB_COUPLING | 0x10000, {traceSet, 7}};
    static std::vector<std::string> names;
    // Blocks are held by pointer so that their addresses stay the same while the vector grows; the
    // tree has been given those addresses.
    static std::vector<std::unique_ptr<ActionBlock>> many;
    ParseTree tree;
    BuildError be;
    ASSERT_EQ(tree.registerCommand(":CA", &coupledA, 1, be), 0) << be.text;
    ASSERT_EQ(tree.registerCommand(":CB", &coupledB, 1, be), 0) << be.text;
    ASSERT_EQ(tree.registerCommand(":QUERy", &query, 1, be), 0);
    ASSERT_EQ(tree.registerCommand(":PLAIN", &plain, 1, be), 0);
    // Makes the names :KAA to :KAZ and then :KBA to :KBG. They count in letters because digits at
    // the end of a keyword would be read as a suffix.
    for (int i = 0; i < 33; ++i) {
        names.push_back(std::string(":K") + char('A' + i / 26) + char('A' + i % 26));
        many.push_back(std::make_unique<ActionBlock>(IAB_SET | IAB_COUPLING | 0x10000, std::initializer_list<IabSlot>{traceSet, 100 + i}));
        ASSERT_EQ(tree.registerCommand(names.back(), many.back().get(), 1, be), 0) << be.text;
    }
    Session s;
    CommandProcessor cp(tree, s.status, s.driver);
    // Deferred actions run before a query and at the end of the message; after the first failure
    // the rest run without reporting.
    g_trace.clear();
    s.driver.feedMessage(":CA;:CB;:QUER?;:CA");
    cp.run();
    // CA and CB run at once and their deferred actions wait until just before the query. The
    // second CA queues its action again, and the message end releases it.
    EXPECT_EQ(g_trace, "CA CB a b ? CA a ");
    // Each batch reports only its first failure. In the first batch a gives -221 and b's -222 is
    // suppressed; the second batch holds a alone.
    EXPECT_EQ(s.codes(), (std::vector<int>{-221, -221}));
    // The 33rd distinct coupling identifier of a message is refused; the same one again is not.
    std::string msg = ":PLAIN;:PLAIN";
    // PLAIN counts once despite being sent twice, so these 32 names bring the message to 33
    // identifiers and the last of them is the one refused.
    for (int i = 0; i < 32; ++i)
        msg += ";" + names[static_cast<size_t>(i)];
    s.driver.feedMessage(msg);
    s.driver.feedMessage(names[32]); // a new message starts a new list
    cp.run();
    EXPECT_EQ(s.errors(), (std::vector<std::pair<int, std::string>>{{-200, "Execution error,Too many coupled commands"}}));
}

TEST(CommandProcessor, SuffixThatOnlyReachesABranchIsAnIllegalSuffix)
{
    static const ActionBlock set{0x50008, nullptr, nullptr, nothing, nullptr};
    ParseTree tree;
    BuildError be;
    ASSERT_EQ(tree.registerCommand(":X:Y", &set, 1, be), 0) << be.text;
    // Y now has two roles: a command that takes no suffix but 1, and a branch to W that takes 1 to
    // 4.
    ASSERT_EQ(tree.registerCommand(":X[:Z]:Y4:W", &set, 1, be), 0) << be.text;
    Session s;
    CommandProcessor cp(tree, s.status, s.driver);
    for (const char* m : {":X:Y2", ":X:Y", ":X:Y2:W", ":X:Y5"})
        s.driver.feedMessage(m);
    cp.run();
    // Y2 is a valid branch but not a valid command, which gives -100. Y5 fits neither role and is
    // simply unknown. Plain Y and Y2:W run without error.
    EXPECT_EQ(s.errors(), (std::vector<std::pair<int, std::string>>{{-100, "Command error,Illegal header suffix"},
                                                                     {-113, "Undefined header,Command not found"}}));
}

TEST(CommandProcessor, AliasesReachTheCommandAndLearnWritesTheMainForm)
{
    static const ParamPattern boolean = pattern("d", {boolFactory()});
    static const ActionBlock klock{0x5002A, &boolean, nullptr, klockSet, klockQuery};
    static const ActionBlock lrn{0x50020, nullptr, nullptr, nullptr, learnQuery};
    ParseTree tree;
    BuildError be;
    // LOCKout and KEYLock may stand in for KLOCk, and STATe may be left out. All these spellings
    // lead to one block.
    ASSERT_EQ(tree.registerCommand(":SYSTem:KLOCk(|:LOCKout|:KEYLock)[:STATe]", &klock, 1, be), 0) << be.text;
    ASSERT_EQ(tree.registerCommand("*LRN", &lrn, 1, be), 0) << be.text;
    Session s;
    CommandProcessor cp(tree, s.status, s.driver);
    s.driver.feedMessage(":SYST:LOCK ON;:SYST:KEYL?;:SYSTEM:LOCKOUT:STAT?;*LRN?");
    // LOCKO is neither the short nor the long form, so it fails and takes the rest of the message
    // with it. That is why a single error is expected.
    s.driver.feedMessage(":SYST:LOCKO OFF;:SYST:KEY?");
    cp.run();
    EXPECT_EQ(s.driver.responses, (std::vector<std::string>{"1;1;:SYST:KLOC 1"}));
    EXPECT_EQ(s.errors(), (std::vector<std::pair<int, std::string>>{kNotFound}));
    // The lock set by the first message is still on, so the misspelt OFF had no effect.
    EXPECT_TRUE(settings().keyLock);
}
