/*
 * Checks one-way message passing between processes over Unix datagram sockets, where a receiver is
 * found by its window title. The receiver opens a socket file derived from title and folder, the
 * sender looks it up with Find() and then posts to it. Receive() returns 1 for a message and 0
 * when the time-out passes without one.
 */
#include "platform/LocalLink.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

using namespace std::chrono_literals;

namespace {

class LocalLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/locallink_test.XXXXXX";
        m_dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string m_dir;
};

const char kTitle[] = "Untitled - Dashlet";

}  // namespace

TEST_F(LocalLinkTest, APostedMessageArrivesWhole) {
    platform::LocalLinkReceiver window;
    ASSERT_EQ(window.Open(kTitle, m_dir), 0);
    platform::LocalLinkSender sender;
    ASSERT_EQ(sender.Find(kTitle, m_dir), 0);
    ASSERT_EQ(sender.Post(1025, 1, 2), 0);
    // Extreme values show that the 32-bit message, the 64-bit parameter and the sign of the last
    // one survive the trip.
    ASSERT_EQ(sender.Post(0xFFFFFFFFu, ~0ull, -5), 0);

    platform::LinkMessage m;
    ASSERT_EQ(window.Receive(m, 1000ms), 1);
    EXPECT_EQ(m.msg, 1025u);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, 2);
    ASSERT_EQ(window.Receive(m, 1000ms), 1);
    EXPECT_EQ(m.msg, 0xFFFFFFFFu);
    EXPECT_EQ(m.wParam, ~0ull);
    EXPECT_EQ(m.lParam, -5);
    EXPECT_EQ(window.Receive(m, 10ms), 0);
}

TEST_F(LocalLinkTest, NoWindowNoLink) {
    platform::LocalLinkSender sender;
    EXPECT_LT(sender.Find(kTitle, m_dir), 0);
    EXPECT_EQ(sender.Post(1025, 0, 0), -ENOTCONN);

    {
        // The inner scope destroys the receiver while the sender still holds its link.
        platform::LocalLinkReceiver window;
        ASSERT_EQ(window.Open(kTitle, m_dir), 0);
        ASSERT_EQ(sender.Find(kTitle, m_dir), 0);
    }
    // The window closed: posting fails (and never blocks), a new search finds nothing.
    EXPECT_LT(sender.Post(1025, 0, 0), 0);
    EXPECT_LT(sender.Find(kTitle, m_dir), 0);
}

TEST_F(LocalLinkTest, AStaleSocketFileIsReplacedButALiveWindowIsNot) {
    // A receiver that died without closing leaves its file behind.
    const std::string path = platform::LocalLinkPath(kTitle, m_dir);
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing a bound Unix socket does not remove its file, so the path stays behind with nobody
    // listening. Open() must tell this from a live receiver, which the twin below runs into.
    close(fd);

    platform::LocalLinkReceiver window;
    ASSERT_EQ(window.Open(kTitle, m_dir), 0);
    platform::LocalLinkReceiver twin;
    EXPECT_EQ(twin.Open(kTitle, m_dir), -EADDRINUSE);
}

TEST_F(LocalLinkTest, ForeignDatagramsAreDropped) {
    platform::LocalLinkReceiver window;
    ASSERT_EQ(window.Open(kTitle, m_dir), 0);
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, platform::LocalLinkPath(kTitle, m_dir).c_str());
    // Sent past LocalLinkSender, four bytes cannot form a message; Receive() must report a
    // time-out, not an error or a partly filled message.
    ASSERT_EQ(sendto(fd, "junk", 4, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 4);
    close(fd);
    platform::LinkMessage m;
    EXPECT_EQ(window.Receive(m, 20ms), 0);
}
