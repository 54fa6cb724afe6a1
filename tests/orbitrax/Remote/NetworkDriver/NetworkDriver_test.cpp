// The transport over a real socket on 127.0.0.1, with the parser and a small command table behind it.
#include "orbitrax/Remote/NetworkDriver/NetworkDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/orbitrax/KestrelSrc/KestrelFixture.h"
#include "tests/support/ScpiClient.h"

using orbitrax::Mepe;
using orbitrax::NetworkDriver;
using testsupport::ScpiClient;

namespace {

// The parser over the transport on its own thread, as the remote main thread runs it.
struct Server {
    kestrel::ParseTree tree;
    kestrel::StatusHandler status;
    NetworkDriver driver;
    kestrel::StatusCommandSet statusSet{kestrel::fixture::opcQuery};
    kestrel::CommandProcessor cp{tree, status, driver};
    kestrel::BuildError be;
    std::thread thread;
    std::vector<std::string> lines;
    std::mutex linesLock;

    explicit Server(int rxTerm = 0, int txTerm = 2)
    {
        kestrel::fixture::settings() = {};
        statusSet.registerInto(tree, 1, be);
        kestrel::loadCommandSet(tree, kestrel::fixture::instrumentRows(), 1, be);
        driver.SetPort(0);
        driver.SetBindAddress("127.0.0.1");
        driver.SetRxTerm(rxTerm);
        driver.SetTxTerm(txTerm);
        driver.SetLineSink([this](bool, const char* line) {
            std::lock_guard<std::mutex> g(linesLock);
            lines.emplace_back(line);
        });
        EXPECT_EQ(driver.Open(), 0);
        driver.StartThreads();
        thread = std::thread([this] { cp.run(); });
    }
    ~Server()
    {
        driver.Halt();
        thread.join();
        driver.Close();
    }
    int Port() const { return driver.BoundPort(); }
    bool WaitForState(int state, int ms = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (driver.Engine().state() != state) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool SawLine(const std::string& line)
    {
        std::lock_guard<std::mutex> g(linesLock);
        for (const auto& l : lines)
            if (l == line)
                return true;
        return false;
    }
};

TEST(NetworkDriver, OpensWithItsProgressLinesAndAnswersAQueryWithTheTxTerminator)
{
    Server s;
    ScpiClient c(s.Port());
    ASSERT_TRUE(c.Send("*IDN?\n"));
    EXPECT_EQ(c.ReadFor(300), "VELMORA, ZR5000, V4.11, H01, C02\r\n");
    EXPECT_TRUE(s.SawLine("Socket()\n"));
    EXPECT_TRUE(s.SawLine("Bind()\n"));
    EXPECT_TRUE(s.SawLine("listen...\n"));
    EXPECT_TRUE(s.SawLine("Waiting for Connection from Client.\n"));
}

TEST(NetworkDriver, ReceiveTerminatorDecidesWhereAMessageEnds)
{
    for (int rxTerm : {0, 1}) {
        SCOPED_TRACE(rxTerm);
        // LF: the CR before it is white space to the parser. CR: the LF after it is a message of its
        // own, which produces nothing (and interrupts nothing).
        Server s(rxTerm);
        ScpiClient c(s.Port());
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(c.Query("*OPT?\r"), "0");
        EXPECT_EQ(c.Query(":SYST:ERR?\r"), "0,\"No error\"");
        EXPECT_EQ(c.ReadFor(100), "");
    }
}

TEST(NetworkDriver, AMessageOf1500BytesIsCutAfter1024)
{
    Server s;
    ScpiClient c(s.Port());
    // *OPT? ends exactly at byte 1024, :SYST:KLOC? in the 476 bytes after the cut. Cut apart, they
    // answer on two lines; as one message they would share one line.
    std::string message(1019, ' ');
    message += "*OPT?";
    message += std::string(465, ' ');
    message += ":SYST:KLOC?";
    ASSERT_EQ(message.size(), 1500u);
    c.Send(message);
    EXPECT_EQ(c.ReadLine(), "0"); // the first 1024 bytes run without waiting for the terminator
    c.Send("\n");
    EXPECT_EQ(c.ReadLine(), "0");
}

TEST(NetworkDriver, TwoQueriesInOneMessageShareOneLine)
{
    Server s(0, 3);
    ScpiClient c(s.Port());
    c.Send("*OPT?;:SYST:KLOC?\n");
    EXPECT_EQ(c.ReadFor(300), "0;0\n\r");
}

TEST(NetworkDriver, ASecondClientWaitsUntilTheFirstHasGone)
{
    Server s;
    ScpiClient first(s.Port());
    ASSERT_EQ(first.Query("*OPT?"), "0");
    ScpiClient second(s.Port()); // in the listen backlog
    second.Send("*OPT?\n");
    EXPECT_EQ(second.ReadLine(300), std::nullopt);
    first.Close();
    EXPECT_EQ(second.ReadLine(), "0");
    EXPECT_TRUE(s.SawLine("Connection closed by Client\n"));
}

TEST(NetworkDriver, APartialMessageLeftByAClientNeverStartsTheNextClientsMessage)
{
    Server s;
    {
        ScpiClient first(s.Port());
        first.Send("*O"); // no terminator: gone with the client
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ScpiClient second(s.Port());
    // Joined to "*O" this would be *OPT? and answer 0.
    second.Send("PT?\n:SYST:ERR?\n");
    const auto line = second.ReadLine();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->rfind("-113", 0), 0u) << *line;
}

TEST(NetworkDriver, ANewMessageBeforeTheResponseIsSentInterruptsTheQuery)
{
    Server s;
    ScpiClient c(s.Port());
    s.driver.SetSendAllowed(false);
    c.Send("*IDN?\n");
    ASSERT_TRUE(s.WaitForState(Mepe::RESPONSE)); // parsed, response not sent
    c.Send("*OPT?\n");
    // The output stays held: the new message arrives while the first response is unsent, whenever the
    // receive thread gets to it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(s.WaitForState(Mepe::RESPONSE)); // the second query parsed too
    s.driver.SetSendAllowed(true);
    EXPECT_EQ(c.ReadLine(), "0"); // the first response was dropped
    EXPECT_EQ(c.Query(":SYST:ERR?"), "-410,\"Query INTERRUPTED\"");
}

TEST(NetworkDriver, TerminatorsApplyAtOnce)
{
    Server s;
    ScpiClient c(s.Port());
    ASSERT_EQ(c.Query("*OPT?"), "0");
    s.driver.SetTxTerm(0);
    c.Send("*OPT?\n");
    EXPECT_EQ(c.ReadFor(300), "0\n");
    s.driver.SetRxTerm(1);
    c.Send("*OPT?\r");
    EXPECT_EQ(c.ReadFor(300), "0\n");
}

TEST(NetworkDriver, ABindToAnAddressThatIsNotLocalFailsWithItsLine)
{
    NetworkDriver d;
    std::vector<std::pair<bool, std::string>> lines;
    d.SetLineSink([&](bool error, const char* line) { lines.emplace_back(error, line); });
    d.SetPort(0);
    d.SetBindAddress("192.0.2.1");
    EXPECT_EQ(d.Open(), -1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::make_pair(true, std::string("error at bind()\n")));
}

TEST(NetworkDriver, HaltEndsAClientThatNeverReadsAndTheParserWaitingOnIt)
{
    auto s = std::make_unique<Server>();
    ScpiClient c(s->Port());
    int rcv = 4096;
    ::setsockopt(c.Fd(), SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
    std::string many;
    for (int i = 0; i < 4000; ++i)
        many += "*IDN?\n";
    c.Send(many);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    s.reset(); // must not hang
    SUCCEED();
}

} // namespace
