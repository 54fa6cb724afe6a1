// The small system helpers: uptime, disk space, thread priorities, trace.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "platform/DiskSpace.h"
#include "platform/ThreadPriority.h"
#include "platform/Trace.h"
#include "platform/Uptime.h"

TEST(Uptime, TheOffsetShiftsTheClockAndNeverMakesItNegative) {
    const uint64_t base = platform::UptimeMilliseconds();
    platform::SetUptimeOffsetMilliseconds(3'600'000);
    EXPECT_GE(platform::UptimeMilliseconds(), base + 3'600'000);
    // The offset outweighs the uptime by 10^9 ms, about 11.6 days, so the sum stays below zero
    // although the clock moves on between the calls. As the result is unsigned, a sum that was not
    // held at 0 would show up as a huge number.
    platform::SetUptimeOffsetMilliseconds(-static_cast<int64_t>(base) - 1'000'000'000);
    EXPECT_EQ(platform::UptimeMilliseconds(), 0u);
    EXPECT_EQ(platform::UptimeSeconds(), 0u);
    // The offset outlives the call that sets it, so it is put back to 0 for whatever runs later in
    // the process.
    platform::SetUptimeOffsetMilliseconds(0);
    EXPECT_GE(platform::UptimeMilliseconds(), base);
}

TEST(DiskSpace, ReportsAFileSystemAndFailsOnAMissingPath) {
    uint64_t freeBytes = 0, total = 0;
    ASSERT_EQ(platform::GetDiskSpace("/tmp", freeBytes, total), 0);
    EXPECT_GT(total, 0u);
    EXPECT_LE(freeBytes, total);
    // Failure is told by the return value, a negative errno value.
    EXPECT_EQ(platform::GetDiskSpace("/no/such/folder", freeBytes, total), -ENOENT);
}

TEST(ThreadPriority, RaisingIsBestEffortAndLoweringTakesEffect) {
    if (geteuid() != 0) GTEST_SKIP() << "an unprivileged thread may not lower itself (next test)";
    // A thread of its own takes the lowered priority with it when it ends, so the test runner
    // keeps its normal one.
    std::thread([] {
        EXPECT_EQ(platform::SetCurrentThreadPriority(platform::ThreadPriority::TimeCritical), 0);
        EXPECT_EQ(platform::CurrentThreadPriority(), platform::ThreadPriority::TimeCritical);
        EXPECT_EQ(platform::SetCurrentThreadPriority(platform::ThreadPriority::Idle), 0);
        EXPECT_TRUE(platform::AppliedByTheSystem());
        // On Linux the nice value belongs to the thread, so it is looked up by thread id. 19 is
        // the weakest value the system has.
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), 19);
    }).join();
    EXPECT_EQ(platform::CurrentThreadPriority(), platform::ThreadPriority::Normal);  // per thread
}

TEST(ThreadPriority, ALoweringThatCouldNotBeTakenBackIsNotMade) {
    // An unprivileged process without RLIMIT_NICE room cannot raise a thread again once lowered, so a
    // paused pump would stay at idle priority after the pause. In a child that drops root first.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to go first: once the user id is dropped, the process may no longer change
        // its groups. Exit codes 3 and 4 mark a failed set-up, apart from 1 for a failed check.
        if (geteuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
            _exit(3);
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NICE, &none) != 0) _exit(4);
        const auto tid = static_cast<id_t>(syscall(SYS_gettid));
        const int before = getpriority(PRIO_PROCESS, tid);
        platform::SetCurrentThreadPriority(platform::ThreadPriority::Idle);
        const bool kept = !platform::AppliedByTheSystem() && getpriority(PRIO_PROCESS, tid) == before;
        // A process that already started at nice 19 has nothing left to lower, so it passes as
        // well. _exit ends the child without running the exit handlers and buffered output copied
        // from the parent.
        _exit(kept || before >= 19 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Trace, ASinkReceivesFormattedLinesOnlyWhileEnabled) {
    std::vector<std::string> lines;
    platform::SetTraceSink([&](std::string_view l) { lines.emplace_back(l); });
    // The trailing line feed is removed before the sink gets the text.
    platform::Trace("open %s: %d\n", "card", -3);
    platform::EnableTrace(false);
    platform::Trace("dropped");
    platform::EnableTrace(true);
    // 5000 characters show that a long line reaches the sink whole instead of being cut to a
    // buffer size.
    platform::Trace("%s", std::string(5000, 'x').c_str());
    // The sink refers to the local vector, so it has to be removed before the test returns.
    platform::SetTraceSink({});
    platform::EnableTrace(false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "open card: -3");
    EXPECT_EQ(lines[1].size(), 5000u);
}
