// A message handed over in pieces parses exactly as the whole message: the token reader, its
// push-back and its history work across the pieces.
#include "orbitrax/KestrelSrc/driver.h"

#include "tests/orbitrax/KestrelSrc/KestrelFixture.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::fixture;

namespace {

// Feeds one message split at the given offsets and returns every response. The cuts must be in
// ascending order and within the message, since each piece runs from the previous cut to the next.
// With no cuts the message goes in whole.
std::vector<std::string> runInPieces(const std::string& message, const std::vector<size_t>& cuts)
{
    Session s;
    size_t from = 0;
    for (size_t cut : cuts) {
        s.driver.feed(message.substr(from, cut - from));
        from = cut;
    }
    s.driver.feed(message.substr(from));
    s.driver.endMessage();
    // Turns the queued errors into response text, so comparing responses also compares the error
    // codes and the recorded input. The queries go in a message of their own because an error
    // discards the rest of its message.
    s.driver.feedMessage(":SYST:ERR?;:SYST:ERR?");
    s.cp.run();
    return s.driver.responses;
}

} // namespace

TEST(Driver, PiecesParseAsTheWholeMessage)
{
    // These inputs make the parser look ahead or give tokens back: an exponent with blanks in it,
    // a broken exponent, doubled quotes and blanks around commas. Failing units are included so
    // that the error detail is compared as well.
    const std::vector<std::string> messages = {
        ":TEST:NUMB? 1.5 E- 3;:TEST:NUMB? 1EX",
        ":TEST:NUMB? #HFF;:TEST:NUMB? #X1",
        ":TEST:STR? 'a''b';:PLAY:LOAD:FILE \"x\"\"y\";:PLAY:LOAD:FILE?",
        ":PLAY:CLOC:RATE:RATI 3 , 7;RATI?;:TEST:OPT? 1,",
        ":TEST:BOOL? ON;:PLAY:LOOP ON OFF",
        ":TEST:ENUM? slot3;*OPT?;FOO",
    };
    for (const std::string& m : messages) {
        const auto whole = runInPieces(m, {});
        // Starting at 1 and stopping before the size keeps both pieces non-empty.
        for (size_t cut = 1; cut < m.size(); ++cut)
            EXPECT_EQ(runInPieces(m, {cut}), whole) << m << " cut at " << cut;
        std::vector<size_t> every;
        for (size_t cut = 1; cut < m.size(); ++cut)
            every.push_back(cut);
        EXPECT_EQ(runInPieces(m, every), whole) << m << " byte by byte";
    }
}

TEST(Driver, ATriggerAnywhereRunsOnlyTheUnitsEndedBeforeIt)
{
    const std::string m = ":TEST:NUMB? 1.5 E- 3;*ESE 16;:PLAY:LOAD:FILE 'x y';*ESE?;:TEST:NUMB? #HFF";
    const char* const after = "*ESE?;:PLAY:LOAD:FILE?";
    // Both ends are included: at 0 the trigger precedes the whole message, and at m.size() it
    // follows the last unit, which has no semicolon and so still counts as cut.
    for (size_t cut = 0; cut <= m.size(); ++cut) {
        Session s;
        s.feedAroundEvent(m.substr(0, cut), TOK_GET, m.substr(cut));
        s.driver.feedMessage(after);
        s.cp.run();

        // The same without the trigger and without the unit it cut.
        Session ref;
        const std::string before = m.substr(0, cut);
        // No string in m contains a semicolon, so the last one before the cut really ends a unit.
        // With a cut at 25, just after *ESE, it is found at 20, and the reference session gets the
        // first 21 bytes.
        const size_t semi = before.rfind(';');
        if (semi != std::string::npos)
            ref.driver.feedMessage(before.substr(0, semi + 1));
        ref.driver.feedMessage(after);
        ref.cp.run();
        std::vector<int> codes = ref.codes();
        // The follow-up message raises no errors, so the trigger's own error must be the last one.
        codes.push_back(-105);
        EXPECT_EQ(s.driver.responses, ref.driver.responses) << "trigger at " << cut;
        EXPECT_EQ(s.codes(), codes) << "trigger at " << cut;
    }
}

TEST(Driver, HistoryKeepsTheLastBytesOfALongMessage)
{
    std::string m(1500, ' ');
    m += "*OPT?;:NOPE";
    // The message has 1511 bytes and arrives in pieces of 100, 600, 600 and 211. The kept 99 bytes
    // are 88 blanks followed by the 11 characters of the two commands.
    const auto r = runInPieces(m, {100, 700, 1300});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1], "-113,\"Undefined header,Command not found," + m.substr(m.size() - 99) + "\";0,\"No error\"");
}

TEST(Driver, EndFlagAndSevenBitBytes)
{
    Session s;
    // Bytes are masked to 7 bits: 0xAA reads as '*'.
    s.driver.feed("\xAA" "OPT?");
    s.driver.endMessage();
    s.cp.run();
    EXPECT_EQ(s.driver.responses, std::vector<std::string>{"0"});
    // A CR carrying END ends the message even inside a string.
    s.driver.responses.clear();
    s.driver.feed(":PLAY:LOAD:FILE 'ab\r", true);
    s.driver.feed("*OPT?");
    s.driver.endMessage();
    s.cp.run();
    EXPECT_EQ(s.driver.responses, std::vector<std::string>{"0"});
    // The string was cut off by the message end and fails, while the bytes after the CR form a new
    // message and run.
    EXPECT_EQ(s.codes(), std::vector<int>{-151});
}

TEST(Driver, ReadsABlockOfOneClassAcrossPieces)
{
    constexpr ByteClass alnum = ByteClass::of([](int c) { return isAlnum(c); });
    constexpr ByteClass any = ByteClass::of([](int) { return true; });
    struct Row {
        std::vector<std::string> pieces;
        const ByteClass* cls;
        size_t max;
        std::string block;
        int next; // the token after the block: a byte, or -kind
    };
    // A block goes on across pieces but stops at the maximum, at the first byte outside the class
    // or at the message end. The byte that stops it is not consumed: with a limit of 3, ABC is
    // returned and 1 is read next.
    for (const Row& r : std::vector<Row>{
             {{"ABC12;x"}, &alnum, 20, "ABC12", ';'},
             {{"A", "BC", "1", "2;"}, &alnum, 20, "ABC12", ';'},
             {{"ABC12;x"}, &alnum, 3, "ABC", '1'},
             {{"AB", "C"}, &alnum, 20, "ABC", -TOK_EOM},
             {{"a b\nc"}, &any, 20, "a b", '\n'}, // a terminator never joins a block
             {{";"}, &alnum, 20, "", ';'}}) {
        MemDriver d;
        for (const auto& p : r.pieces)
            d.feed(p);
        d.endMessage();
        char buf[20];
        const size_t n = d.readClass(*r.cls, buf, r.max);
        EXPECT_EQ(std::string(buf, n), r.block) << r.pieces.front();
        const DriverMsg t = d.read();
        // Kinds are negated so that a token without data cannot be mistaken for a byte value.
        EXPECT_EQ(t.isData() ? int(t.byte) : -int(t.kind), r.next) << r.pieces.front();
    }
    // A CR carrying END ends the message rather than joining a block; given-back tokens come first.
    MemDriver d;
    d.feed("AB\r", true);
    d.endMessage();
    char buf[8];
    EXPECT_EQ(std::string(buf, d.readClass(any, buf, 8)), "AB");
    const DriverMsg cr = d.read();
    EXPECT_TRUE(cr.isTerminator());
    // The class accepts every byte, yet after the CR is given back the block must be empty,
    // because readClass may not skip or absorb a waiting terminator.
    d.unread(cr);
    EXPECT_EQ(d.readClass(any, buf, 8), 0u);
    // Takes the CR out again so that the next read reaches the end-of-message token, which carries
    // no byte and must stop a block in the same way.
    d.read();
    const DriverMsg eom = d.read();
    d.unread(eom);
    EXPECT_EQ(d.readClass(any, buf, 8), 0u);
}
