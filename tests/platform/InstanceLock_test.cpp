/*
 * Checks a named lock, backed by a file in a given folder, that admits one holder at a time across
 * objects and processes. Each test works in a fresh temporary folder, so locks held elsewhere on
 * the machine cannot disturb it.
 */
#include "platform/InstanceLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char tmpl[] = "/tmp/instancelock_test.XXXXXX";
        m_dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string m_dir;
};

const char kName[] = "Velmora ZR5000/ZM5100, MainApp";

}  // namespace

TEST_F(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    platform::InstanceLock first, second;
    ASSERT_EQ(first.Acquire(kName, m_dir), 0);
    EXPECT_EQ(second.Acquire(kName, m_dir), platform::InstanceLock::kAlreadyHeld);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(first.IsHeld());

    platform::InstanceLock otherName;
    EXPECT_EQ(otherName.Acquire("ZAR Series, DashletApp", m_dir), 0);

    first.Release();
    EXPECT_EQ(second.Acquire(kName, m_dir), 0);
}

TEST_F(InstanceLockTest, TheLockFileIsNamedAfterTheMutexInTheFolder) {
    EXPECT_EQ(platform::InstanceLock::LockFilePath(kName, m_dir), m_dir + "/Velmora ZR5000_ZM5100, MainApp.lock");
    // A slash becomes an underscore, while a name starting with a dot gets one in front: ".."
    // turns into "_.." plus ".lock".
    EXPECT_EQ(platform::InstanceLock::LockFilePath("..", m_dir), m_dir + "/_...lock");
}

TEST_F(InstanceLockTest, AProcessThatDiesLeavesTheLockFree) {
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::InstanceLock lock;
        char ok = lock.Acquire(kName, m_dir) == 0 ? '1' : '0';
        (void)!write(pipeFd[1], &ok, 1);
        pause();  // killed below, without a chance to release
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has reported its attempt, so the parent's first try cannot come
    // before the child's lock.
    ASSERT_EQ(read(pipeFd[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    platform::InstanceLock mine;
    EXPECT_EQ(mine.Acquire(kName, m_dir), platform::InstanceLock::kAlreadyHeld);
    kill(child, SIGKILL);
    // Kill only sends the signal; waiting for the child makes sure it has ended, and with it its
    // hold on the lock, before the retry.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(mine.Acquire(kName, m_dir), 0);
    close(pipeFd[0]);
    close(pipeFd[1]);
}
