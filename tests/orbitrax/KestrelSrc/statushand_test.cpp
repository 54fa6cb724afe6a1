#include "orbitrax/KestrelSrc/statushand.h"

#include "tests/orbitrax/KestrelSrc/KestrelFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

using namespace kestrel;
using namespace kestrel::fixture;

using Strings = std::vector<std::string>;

TEST(StatusHandler, RegistersAfterStart)
{
    Session s;
    EXPECT_EQ(s.send("*ESE?;*SRE?;*STB?;*ESR?;:SYST:ERR?"), Strings{"32767;0;0;0;0,\"No error\""});
}

TEST(StatusHandler, ErrorsSetEventBitsAndTheStatusByte)
{
    Session s;
    // FOO: command error (ESR bit 5); the queue holds it (STB bit 2) and ESB follows (STB bit 5).
    EXPECT_EQ(s.send({"FOO", "*STB?", "*ESR?", "*ESR?", "*STB?"}), (Strings{"36", "32", "0", "4"}));
    EXPECT_GT(s.driver.statusNotes, 0); // the driver is told when the status byte changes
    EXPECT_EQ(s.send({":SYST:ERR?", "*STB?"}), (Strings{"-113,\"Undefined header,Command not found,FOO\"", "0"}));
    // Service request: MSS (bit 6) follows when an enabled summary bit is set; *SRE never keeps bit 6.
    EXPECT_EQ(s.send({"*SRE 100", "*SRE?", "FOO", "*STB?"}), (Strings{"36", "100"}));
    EXPECT_EQ(s.send({"*CLS", "*STB?", ":SYST:ERR?"}), (Strings{"0", "0,\"No error\""}));
    EXPECT_EQ(s.send({"*OPC", "*ESR?"}), Strings{"1"});
    EXPECT_EQ(s.send({"*OPC;*ESR?"}), Strings{"1"});
    EXPECT_EQ(s.send({"*ESE 1", "*OPC", "*STB?", "*ESE 0", "*STB?"}), (Strings{"96", "0"})); // ESB and, with *SRE 100, MSS
}

TEST(StatusHandler, ClassifiesCodesIntoEventBits)
{
    const std::vector<std::pair<int, int>> rows = {
        {-100, 5}, {-199, 5}, {-200, 4}, {-299, 4}, {-300, 3}, {-350, -1}, {-399, 3}, {-400, 2}, {-440, 2},
        {-500, 7}, {-600, 6}, {-700, 1}, {-800, 0}, {-899, 0}, {-900, -1}, {0, -1},  {5, -1},   {-99, -1},
    };
    for (auto [code, bit] : rows)
        EXPECT_EQ(StatusHandler::esrBitOf(code), bit) << code;

    // A code outside the queue filter still sets its bit; -350 sets none.
    StatusHandler h;
    ErrorInfo e;
    e.set(-700, nullptr);
    h.report(e);
    EXPECT_EQ(h.queueCount(), 0u);
    e.set(-350, nullptr);
    h.report(e);
    EXPECT_EQ(h.queueCount(), 1u);
    EXPECT_EQ(h.readEvent(REG_ESR), 1 << ESR_RQC);
}

TEST(StatusHandler, FullQueueEndsInOverflow)
{
    Session s;
    std::vector<std::string_view> many(101, ":FOO");
    for (auto m : many)
        s.driver.feedMessage(m);
    s.cp.run();
    for (int i = 0; i < 99; ++i) {
        ASSERT_EQ(s.send(":SYST:ERR?"), Strings{"-113,\"Undefined header,Command not found,:FOO\""}) << i;
    }
    EXPECT_EQ(s.send(":SYST:ERR?"), Strings{"-350,\"Queue overflow\""});
    EXPECT_EQ(s.send(":SYST:ERR?"), Strings{"0,\"No error\""});
    // The overflow record itself set no event bit: only the command errors' bit 5 is there.
    EXPECT_EQ(s.send("*ESR?"), Strings{"32"});
}

TEST(StatusHandler, PresetRestoresEnablesFiltersAndQueueFilter)
{
    StatusHandler h;
    h.addToFilter(-799, -700);
    h.setBit(REG_QUES, 3);
    EXPECT_EQ(h.readEvent(REG_STB), 1 << STB_QUES);
    h.preset();
    EXPECT_EQ(h.readEnable(REG_QUES), 0);
    EXPECT_EQ(h.readEnable(REG_OPER), 0);
    EXPECT_EQ(h.readEnable(REG_ESR), 0x7FFF);
    EXPECT_EQ(h.readEvent(REG_STB), 0); // QUES summary no longer enabled
    EXPECT_EQ(h.queueFilter().toString(), "-499:-100");
    // After preset a negative transition keeps the condition (clear filter 0).
    h.setEnable(REG_OPER, 1);
    h.setBit(REG_OPER, 0);
    EXPECT_EQ(h.readEvent(REG_STB), 1 << STB_OPER);
    Session s;
    EXPECT_EQ(s.send({"FOO", ":STAT:PRES", "*STB?"}), Strings{"36"});
}

TEST(StatusHandler, ReportsFromOtherThreadsAreSerialised)
{
    StatusHandler h;
    auto worker = [&h] {
        ErrorInfo e;
        for (int i = 0; i < 2000; ++i) {
            e.set(-200, "x");
            h.report(e);
            h.setBit(REG_STB, 0);
        }
    };
    std::thread a(worker), b(worker);
    for (int i = 0; i < 2000; ++i)
        h.takeOldest();
    a.join();
    b.join();
    EXPECT_LE(h.queueCount(), ErrorQueue::kCapacity);
}

TEST(ErrorTable, HoldsTheScpiRows)
{
    EXPECT_EQ(scpiErrorRows(), 101u);
    EXPECT_STREQ(scpiErrorText(-113), "Undefined header");
    EXPECT_STREQ(scpiErrorText(-440), "Query UNTERMINATED after indefinite response");
    EXPECT_STREQ(scpiErrorText(0), "No error");
    EXPECT_STREQ(scpiErrorText(-999), "");
}

TEST(IntSet, MergesOverlappingAndTouchingRanges)
{
    IntSet s;
    s.add(-499, -100);
    s.add(-99, -99); // touches
    s.add(5, 3);     // reversed
    s.add(7, 7);
    EXPECT_EQ(s.toString(), "-499:-99,3:5,7");
    s.add(6, 6);
    EXPECT_EQ(s.toString(), "-499:-99,3:7");
    s.add(-1000, 1000);
    EXPECT_EQ(s.toString(), "-1000:1000");
    EXPECT_TRUE(s.contains(1000));
    EXPECT_FALSE(s.contains(1001));
    IntSet full;
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(full.add(i * 10, i * 10), 0);
    EXPECT_EQ(full.add(1000, 1000), -1);
    EXPECT_EQ(full.add(11, 11), 0); // touches an existing range
    EXPECT_EQ(full.ranges(), 32u);
    IntSet edge;
    edge.add(INT_MIN, INT_MIN);
    edge.add(INT_MAX, INT_MAX);
    EXPECT_TRUE(edge.contains(INT_MIN));
    EXPECT_EQ(edge.ranges(), 2u);
}
