// A message handed over in pieces parses exactly as the whole message: the token reader, its
// push-back and its history work across the pieces.
#include "orbitrax/KestrelSrc/driver.h"

#include "tests/orbitrax/KestrelSrc/KestrelFixture.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::fixture;

namespace {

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
    s.driver.feedMessage(":SYST:ERR?;:SYST:ERR?");
    s.cp.run();
    return s.driver.responses;
}

} // namespace

TEST(Driver, PiecesParseAsTheWholeMessage)
{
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
        for (size_t cut = 1; cut < m.size(); ++cut)
            EXPECT_EQ(runInPieces(m, {cut}), whole) << m << " cut at " << cut;
        std::vector<size_t> every;
        for (size_t cut = 1; cut < m.size(); ++cut)
            every.push_back(cut);
        EXPECT_EQ(runInPieces(m, every), whole) << m << " byte by byte";
    }
}

TEST(Driver, HistoryKeepsTheLastBytesOfALongMessage)
{
    std::string m(1500, ' ');
    m += "*OPT?;:NOPE";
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
    EXPECT_EQ(s.codes(), std::vector<int>{-151});
}
