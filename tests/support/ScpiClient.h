#pragma once
// A plain SCPI client over loopback TCP for tests and benchmarks: connect, send bytes, read one
// response line (up to the terminator) with a time-out. Header-only, POSIX sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

class ScpiClient {
public:
    ScpiClient() = default;
    explicit ScpiClient(int port) { Connect(port); }
    ~ScpiClient() { Close(); }
    ScpiClient(const ScpiClient&) = delete;
    ScpiClient& operator=(const ScpiClient&) = delete;

    bool Connect(int port)
    {
        Close();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return false;
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            Close();
            return false;
        }
        return true;
    }
    bool Connected() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_buffer.clear();
    }

    bool Send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // The next line without its terminator (LF, with a CR before it dropped), or nothing within the
    // time-out or when the server closed.
    std::optional<std::string> ReadLine(int timeoutMs = 3000, std::string_view terminator = "\r\n")
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t end = m_buffer.find(terminator);
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + terminator.size());
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char piece[4096];
            const ssize_t n = ::recv(m_fd, piece, sizeof piece, 0);
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(piece, static_cast<size_t>(n));
        }
    }
    // Everything received so far and within the time-out (raw bytes).
    std::string ReadFor(int ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char piece[4096];
            const ssize_t n = ::recv(m_fd, piece, sizeof piece, 0);
            if (n <= 0)
                break;
            m_buffer.append(piece, static_cast<size_t>(n));
        }
        std::string out;
        out.swap(m_buffer);
        return out;
    }
    std::optional<std::string> Query(std::string_view message, int timeoutMs = 3000)
    {
        if (!Send(std::string(message) + "\n"))
            return std::nullopt;
        return ReadLine(timeoutMs);
    }

private:
    int m_fd = -1;
    std::string m_buffer;
};

} // namespace testsupport
