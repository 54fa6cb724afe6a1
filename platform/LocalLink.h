#pragma once
// The local link between programs on one host, in place of finding a window by its title and posting it
// a message: the receiver binds a datagram socket named after its window title in the runtime folder;
// the sender finds it by that title and posts fixed-size messages to it. Posting never blocks.

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

struct LinkMessage {
    uint32_t msg = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// The receiving side (the window that others look for).
class LocalLinkReceiver {
public:
    LocalLinkReceiver() = default;
    ~LocalLinkReceiver();
    LocalLinkReceiver(const LocalLinkReceiver&) = delete;
    LocalLinkReceiver& operator=(const LocalLinkReceiver&) = delete;

    // 0, or -errno. A stale socket file left by a dead receiver is replaced; a live one gives -EADDRINUSE.
    int Open(const std::string& title, const std::string& folder = {});
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    // 1 with a message, 0 on time-out, -errno on error. Malformed datagrams are dropped.
    int Receive(LinkMessage& message, std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
    std::string m_path;
};

// The sending side: a handle to a found window.
class LocalLinkSender {
public:
    LocalLinkSender() = default;
    ~LocalLinkSender();
    LocalLinkSender(const LocalLinkSender&) = delete;
    LocalLinkSender& operator=(const LocalLinkSender&) = delete;

    // One look for a live receiver with that title: 0 if found (and now connected), -errno if not.
    int Find(const std::string& title, const std::string& folder = {});
    void Close();
    bool IsConnected() const { return m_fd >= 0; }

    // 0, or -errno (the receiver may be gone, or its queue full: the message is dropped, never waited on).
    int Post(uint32_t msg, uint64_t wParam, int64_t lParam);

private:
    int m_fd = -1;
};

// The socket path for a title.
std::string LocalLinkPath(const std::string& title, const std::string& folder = {});

}  // namespace platform
