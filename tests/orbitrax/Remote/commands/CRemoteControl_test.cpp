// The remote subsystem over a real socket on 127.0.0.1: start, restart on a new port, terminators set
// by command applied at once, the errors of remote runs in the error queue and the log, --scpi runs.
#include "orbitrax/Remote/commands/CRemoteControl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "orbitrax/app/CInstrument.h"
#include "platform/DriveMap.h"
#include "tests/support/ScpiClient.h"
#include "tests/support/TempFiles.h"

using orbitrax::CRemoteControl;
using testsupport::ScpiClient;

namespace {

// A port that was free a moment ago.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

struct Subsystem {
    CInstrument inst;
    std::vector<std::string> lines;
    std::mutex lock;
    std::unique_ptr<CRemoteControl> remote;

    explicit Subsystem(int port)
    {
        inst.SetRemoteSocket({port, 2, 0});
        orbitrax::RemoteControlOptions o;
        o.bindAddress = "127.0.0.1";
        o.lines = [this](bool, const char* line) {
            std::lock_guard<std::mutex> g(lock);
            lines.emplace_back(line);
        };
        remote = std::make_unique<CRemoteControl>(inst, nullptr, o);
    }
};

TEST(CRemoteControl, ANewPortTakesEffectAfterTheRestartAndTheOldOneIsNoLongerListenedOn)
{
    const int first = FreePort();
    Subsystem s(first);
    ASSERT_EQ(s.remote->Start(), 0);
    ScpiClient c(first);
    c.Send("*CLS;:BOGUS\n");
    const int second = FreePort();
    ASSERT_EQ(c.Query(":SYST:COMM:SOCK:PORT " + std::to_string(second) + ";PORT?"), std::to_string(second));
    // The restart is the main window's job (it was told with a posted message); no window here.
    s.remote->Restart();
    EXPECT_EQ(s.remote->Port(), second);
    ScpiClient old;
    EXPECT_FALSE(old.Connect(first));
    ScpiClient fresh(second);
    EXPECT_EQ(fresh.Query(":SYST:ERR?"), "0,\"No error\""); // a new status system
}

TEST(CRemoteControl, TerminatorCommandsApplyToTheVeryNextResponse)
{
    const int port = FreePort();
    Subsystem s(port);
    ASSERT_EQ(s.remote->Start(), 0);
    ScpiClient c(port);
    c.Send(":SYST:COMM:SOCK:TXTERM LFCR\n*OPT?\n");
    EXPECT_EQ(c.ReadFor(300), "0\n\r");
    // The change ends with the old terminator; the next message with the new one.
    c.Send(":SYST:COMM:SOCK:RXTERM CR\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c.Send("*OPT?\r");
    EXPECT_EQ(c.ReadFor(300), "0\n\r");
}

TEST(CRemoteControl, APortInUseLeavesRemoteControlOffWithItsLine)
{
    const int port = FreePort();
    Subsystem a(port);
    ASSERT_EQ(a.remote->Start(), 0);
    Subsystem b(port);
    EXPECT_EQ(b.remote->Start(), -1);
    EXPECT_FALSE(b.remote->Listening());
    std::lock_guard<std::mutex> g(b.lock);
    EXPECT_EQ(b.lines.back(), "Unable to open GPIB driver\n");
}

TEST(CRemoteControl, ARemoteRunsErrorGoesToTheQueueAndOneLineOfTheLog)
{
    test::TempDir dir;
    platform::Drives().SetDrive('E', dir.Path());
    const int port = FreePort();
    Subsystem s(port);
    ASSERT_EQ(s.remote->Start(), 0);
    ScpiClient c(port);
    ASSERT_EQ(c.Query("*OPT?"), "0"); // connected
    s.remote->ReportRemoteError("Error: Output Buffer Empty.");
    EXPECT_EQ(c.Query(":SYST:ERR?"), "-200,\"Execution error,Error: Output Buffer Empty.\"");
    std::ifstream log(dir.Path() + "/Orbitrax.log");
    std::string line, more;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_FALSE(std::getline(log, more));
    const std::string tail = ", -200, \"Execution error, Error: Output Buffer Empty.\"";
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
    // A log that cannot be written: the text still reaches the queue, then "Log file error".
    platform::Drives().SetDrive('E', dir.Path() + "/missing");
    s.remote->ReportRemoteError("Error: Output Buffer Empty.");
    EXPECT_EQ(c.Query(":SYST:ERR?"), "-200,\"Execution error,Error: Output Buffer Empty.\"");
    EXPECT_EQ(c.Query(":SYST:ERR?"), "-200,\"Execution error,Log file error\"");
    platform::Drives().SetDrive('E', "");
}

TEST(CRemoteControl, StartUpMessagesPrintTheirResponsesAndErrors)
{
    Subsystem s(0);
    std::ostringstream out;
    EXPECT_EQ(s.remote->RunMessages({":PLAY:LOOP OFF;LOOP?", ":PLAY:CLOC:RATE 300", "*OPT?"}, out), 1);
    EXPECT_EQ(out.str(), "0\n:PLAY:CLOC:RATE 300: -200,\"Execution error,out of range,:PLAY:CLOC:RATE 300\"\n0\n");
    EXPECT_FALSE(s.inst.Settings().m_loop);
}

} // namespace
