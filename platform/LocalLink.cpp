/*
 * Carries small fixed-size messages between processes over Unix datagram sockets whose file path
 * is derived from a title. The receiver binds that path and polls for datagrams; the sender
 * connects to the same path and posts to it. Both build the path through LocalLinkPath, so they
 * meet only when title and folder agree. The receiver also uses a sender as a probe, to tell a
 * living socket from a file left behind.
 */
#include "platform/LocalLink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Paths.h"

namespace platform {

namespace {

constexpr size_t kWireSize = 20;  // msg (4), wParam (8), lParam (8), little-endian

// Byte i takes bits 8*i and up, whatever the host's byte order: 0x0400 over 4 bytes is stored as
// 00 04 00 00.
void PutLe(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t GetLe(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

int MakeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below takes along.
    if (path.size() >= sizeof addr.sun_path) return -ENAMETOOLONG;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return 0;
}

}  // namespace

std::string LocalLinkPath(const std::string& title, const std::string& folder) {
    std::string name;
    for (char c : title) name += (c == '/' || c == '\0') ? '_' : c;
    return (folder.empty() ? RuntimeFolder() : folder) + "/" + name + ".link";
}

LocalLinkReceiver::~LocalLinkReceiver() { Close(); }

int LocalLinkReceiver::Open(const std::string& title, const std::string& folder) {
    Close();
    const std::string dir = folder.empty() ? RuntimeFolder() : folder;
    int rc = MakeFolders(dir);
    if (rc != 0) return rc;
    const std::string path = LocalLinkPath(title, dir);
    sockaddr_un addr{};
    rc = MakeAddress(path, addr);
    if (rc != 0) return rc;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -errno;
    // A socket file outlasts the process that bound it, so EADDRINUSE alone does not show that
    // anyone is listening.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int err = errno;
        if (err != EADDRINUSE) {
            close(fd);
            return -err;
        }
        // Someone listening there is a live window of the same title; a file nobody answers is stale.
        LocalLinkSender probe;
        if (probe.Find(title, dir) == 0) {
            close(fd);
            return -EADDRINUSE;
        }
        unlink(path.c_str());
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            err = errno;
            close(fd);
            return -err;
        }
    }
    // Set only once bind has succeeded, so Close never unlinks a path that this object did not
    // bind.
    m_fd = fd;
    m_path = path;
    return 0;
}

void LocalLinkReceiver::Close() {
    if (m_fd < 0) return;
    close(m_fd);
    // Closing a Unix socket leaves its file in place, so it is removed by name.
    unlink(m_path.c_str());
    m_fd = -1;
    m_path.clear();
}

int LocalLinkReceiver::Receive(LinkMessage& message, std::chrono::milliseconds timeout) {
    if (m_fd < 0) return -EBADF;
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(timeout.count()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        if (n == 0) return 0;
        // Larger than a message on purpose: recv cuts a datagram to the buffer's size, so with
        // only 20 bytes of room a 21-byte datagram would pass the length check.
        uint8_t buffer[64];
        ssize_t got = recv(m_fd, buffer, sizeof buffer, 0);
        if (got < 0) {
            // The socket is non-blocking, so a datagram that is gone by the time of recv gives
            // EAGAIN and leads back to poll.
            if (errno == EAGAIN || errno == EINTR) continue;
            return -errno;
        }
        if (static_cast<size_t>(got) != kWireSize) continue;  // not ours: dropped
        message.msg = static_cast<uint32_t>(GetLe(buffer, 4));
        message.wParam = GetLe(buffer + 4, 8);
        message.lParam = static_cast<int64_t>(GetLe(buffer + 12, 8));
        return 1;
    }
}

LocalLinkSender::~LocalLinkSender() { Close(); }

int LocalLinkSender::Find(const std::string& title, const std::string& folder) {
    Close();
    sockaddr_un addr{};
    int rc = MakeAddress(LocalLinkPath(title, folder), addr);
    if (rc != 0) return rc;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -errno;
    // connect() on a datagram socket fails with ECONNREFUSED when nobody is bound: a dead window.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int err = errno;
        close(fd);
        return -err;
    }
    m_fd = fd;
    return 0;
}

void LocalLinkSender::Close() {
    if (m_fd < 0) return;
    close(m_fd);
    m_fd = -1;
}

int LocalLinkSender::Post(uint32_t msg, uint64_t wParam, int64_t lParam) {
    if (m_fd < 0) return -ENOTCONN;
    uint8_t buffer[kWireSize];
    PutLe(buffer, msg, 4);
    PutLe(buffer + 4, wParam, 8);
    PutLe(buffer + 12, static_cast<uint64_t>(lParam), 8);
    // A full receiver queue returns -EAGAIN instead of blocking, and MSG_NOSIGNAL turns a broken
    // connection into an error code rather than a SIGPIPE.
    ssize_t sent = send(m_fd, buffer, sizeof buffer, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0) return -errno;
    return 0;
}

}  // namespace platform
