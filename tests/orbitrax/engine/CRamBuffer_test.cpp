// The RAM buffer's step-down through scripted system calls.

#include "orbitrax/engine/CRamBuffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orbitrax;

namespace {

// Runs CRamBuffer against fake memory operations whose thresholds decide which sizes are granted,
// so no large block is really reserved. A test sets the thresholds in a Script, hands the
// callbacks from Ops() to the buffer, calls Allocate, then reads the sizes and releases that the
// same Script recorded.
constexpr std::size_t MiB = CRamBuffer::kMiB;

struct Script {
    std::size_t limitUpTo = 1 << 30;   // setLimit succeeds up to this size
    std::size_t commitUpTo = 1 << 30;  // commit succeeds up to this size
    bool lockOk = true;
    bool readOk = true;
    std::vector<std::size_t> limits, commits, locks;
    int released = 0;
    // Commit returns this block for any granted size, so nothing may write through the pointer
    // beyond 16 bytes.
    std::vector<uint8_t> memory = std::vector<uint8_t>(16);

    // The callbacks capture this, so the Script must stay at its address and outlive the buffer
    // using them.
    RamMemoryOps Ops() {
        RamMemoryOps o;
        o.readLimits = [this] { return readOk; };
        o.setLimit = [this](std::size_t b) {
            // Logged before the verdict, so refused sizes count as well.
            limits.push_back(b / MiB);
            return b <= limitUpTo;
        };
        o.commit = [this](std::size_t b) -> void* {
            commits.push_back(b / MiB);
            return b <= commitUpTo ? memory.data() : nullptr;
        };
        o.lock = [this](void*, std::size_t b) {
            locks.push_back(b / MiB);
            return lockOk;
        };
        o.release = [this](void*, std::size_t, std::size_t) { ++released; };
        o.lastErrorText = [] { return std::string("Cannot allocate memory"); };
        return o;
    }
};

TEST(RamBuffer, StepsDownTenMiBAtATimeAndLocksWhatTheRuleSays) {
    struct Case {
        std::size_t limitUpTo, commitUpTo;
        std::size_t committed, locked;
    };
    const Case cases[] = {
        {1 << 30, 1 << 30, 641, 640},            // all granted: n - 1
        {300 * MiB, 1 << 30, 291, 290},           // working set 291
        {1 << 30, 200 * MiB, 191, 161},           // commit 191 < 256: n - 30
    };
    for (const auto& c : cases) {
        Script s;
        s.limitUpTo = c.limitUpTo;
        s.commitUpTo = c.commitUpTo;
        CRamBuffer ram(s.Ops());
        std::string error;
        ASSERT_EQ(ram.Allocate(error), 0);
        // Refused sizes come first in the log; with 200 MiB available, 201 fails and 191 is the
        // last entry.
        EXPECT_EQ(s.commits.back(), c.committed);
        EXPECT_EQ(ram.LockedSize(), c.locked * MiB);
        // Comparing the whole list also proves that lock was called exactly once.
        EXPECT_EQ(s.locks, std::vector<std::size_t>{c.locked});
        ram.Free();
        EXPECT_EQ(s.released, 1);
        EXPECT_FALSE(ram.Allocated());
    }
}

TEST(RamBuffer, RefusalsGiveTheSystemTextAndKeepNothing) {
    struct Case {
        const char* what;
        Script script;
    };
    std::vector<Case> cases(4);
    cases[0] = {"limits unreadable", {}};
    cases[0].script.readOk = false;
    cases[1] = {"working set below 51 MiB", {}};
    cases[1].script.limitUpTo = 50 * MiB;
    cases[2] = {"nothing committed", {}};
    cases[2].script.commitUpTo = 0;
    cases[3] = {"lock refused", {}};
    cases[3].script.lockOk = false;
    // By reference, because the checks after the loop read the logs left in these elements.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRamBuffer ram(c.script.Ops());
        std::string error;
        EXPECT_EQ(ram.Allocate(error), -1);
        EXPECT_EQ(error, "Cannot allocate memory");
        EXPECT_FALSE(ram.Allocated());
        // Only the refused lock comes after a successful commit, so only there is a block to give
        // back.
        EXPECT_EQ(c.script.released, c.script.lockOk ? 0 : 1);
    }
    EXPECT_EQ(cases[1].script.limits.back(), 51u);  // 641, 631, ... 51
    // (641 - 51) / 10 + 1 = 60 attempts.
    EXPECT_EQ(cases[1].script.limits.size(), 60u);
    EXPECT_EQ(cases[2].script.commits.back(), 51u);  // tried while n stays above 50
}

}  // namespace
