#include "hwsim/StreamPort.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace hwsim {

void StreamPort::Write(const uint8_t*, std::size_t size) { m_written += size; }
std::size_t StreamPort::Read(uint8_t*, std::size_t) { return 0; }
void StreamPort::SetPacketSize(uint32_t) {}

namespace {

// "null": swallows the output (counting it) and never delivers input.
class NullPort : public StreamPort {};

class FilePort : public StreamPort {
public:
    explicit FilePort(std::FILE* f) : m_file(f) {}
    ~FilePort() override { std::fclose(m_file); }
    void Write(const uint8_t* data, std::size_t size) override {
        m_written += std::fwrite(data, 1, size, m_file);
    }
    std::size_t Read(uint8_t* data, std::size_t max) override {
        std::size_t n = std::fread(data, 1, max, m_file);
        m_read += n;
        return n;
    }
    void Flush() override { std::fflush(m_file); }

private:
    std::FILE* m_file;
};

class PipePort : public StreamPort {
public:
    explicit PipePort(std::shared_ptr<Pipe> pipe) : m_pipe(std::move(pipe)) {}
    void Write(const uint8_t* data, std::size_t size) override {
        m_pipe->Push(data, size);
        m_written += size;
    }
    std::size_t Read(uint8_t* data, std::size_t max) override {
        std::size_t n = m_pipe->Pop(data, max);
        m_read += n;
        return n;
    }

private:
    std::shared_ptr<Pipe> m_pipe;
};

// Datagrams of seven packets when the stream is packetised (the usual TS-over-UDP size), else 1316 bytes.
class UdpPort : public StreamPort {
public:
    explicit UdpPort(int fd) : m_fd(fd) {}
    ~UdpPort() override {
        Flush();
        ::close(m_fd);
    }
    void SetPacketSize(uint32_t packetSize) override {
        std::size_t size = packetSize ? 7u * packetSize : 1316u;
        if (size != m_datagram) {
            Flush();
            m_datagram = size;
        }
    }
    void Write(const uint8_t* data, std::size_t size) override {
        m_written += size;
        while (size > 0) {
            std::size_t take = std::min(size, m_datagram - m_pending.size());
            m_pending.insert(m_pending.end(), data, data + take);
            data += take;
            size -= take;
            if (m_pending.size() == m_datagram) {
                ::send(m_fd, m_pending.data(), m_pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                m_pending.clear();
            }
        }
    }
    std::size_t Read(uint8_t* data, std::size_t max) override {
        std::size_t got = 0;
        while (got < max) {
            if (m_inOffset == m_in.size()) {
                m_in.resize(65536);
                ssize_t n = ::recv(m_fd, m_in.data(), m_in.size(), MSG_DONTWAIT);
                m_in.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
                m_inOffset = 0;
                if (n <= 0)
                    break;
            }
            std::size_t take = std::min(max - got, m_in.size() - m_inOffset);
            std::memcpy(data + got, m_in.data() + m_inOffset, take);
            m_inOffset += take;
            got += take;
        }
        m_read += got;
        return got;
    }
    void Flush() override {
        if (!m_pending.empty())
            ::send(m_fd, m_pending.data(), m_pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        m_pending.clear();
    }
    std::size_t BytesToNextSend() const override { return m_datagram - m_pending.size(); }

private:
    int m_fd;
    std::size_t m_datagram = 1316;
    std::vector<uint8_t> m_pending;
    std::vector<uint8_t> m_in;  // the last datagram received, partly handed out
    std::size_t m_inOffset = 0;
};

int Fail(std::string& error, const std::string& text) {
    error = text;
    return -1;
}

int OpenUdp(const std::string& spec, const std::string& rest, PortDirection direction,
            std::unique_ptr<StreamPort>& port, std::string& error) {
    std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size())
        return Fail(error, "bad stream port \"" + spec + "\": expected udp://HOST:PORT");
    std::string host = rest.substr(0, colon);
    std::string service = rest.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    char* end = nullptr;
    long number = std::strtol(service.c_str(), &end, 10);
    if (*end != '\0' || number < 1 || number > 65535)
        return Fail(error, "bad stream port \"" + spec + "\": the UDP port must be 1 to 65535");

    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = direction == PortDirection::Input ? AI_PASSIVE : 0;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return Fail(error, "bad stream port \"" + spec + "\": unknown host \"" + host + "\"");
    int fd = ::socket(found->ai_family, SOCK_DGRAM, 0);
    int rc = fd < 0 ? -1
                    : (direction == PortDirection::Input ? ::bind(fd, found->ai_addr, found->ai_addrlen)
                                                         : ::connect(fd, found->ai_addr, found->ai_addrlen));
    ::freeaddrinfo(found);
    if (rc != 0) {
        std::string why = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return Fail(error, "cannot open stream port \"" + spec + "\": " + why);
    }
    if (direction == PortDirection::Input) {
        int size = 8 << 20;  // room for bursts while the board is between polls
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    port = std::make_unique<UdpPort>(fd);
    return 0;
}

}  // namespace

int OpenStreamPort(const std::string& spec, PortDirection direction, std::unique_ptr<StreamPort>& port,
                   std::string& error) {
    error.clear();
    if (spec == "null") {
        port = std::make_unique<NullPort>();
        return 0;
    }
    if (spec.rfind("file:", 0) == 0) {
        std::string path = spec.substr(5);
        if (path.empty())
            return Fail(error, "bad stream port \"" + spec + "\": expected file:PATH");
        std::FILE* f = std::fopen(path.c_str(), direction == PortDirection::Input ? "rb" : "wb");
        if (!f)
            return Fail(error, "cannot open stream port \"" + spec + "\": " + std::strerror(errno));
        port = std::make_unique<FilePort>(f);
        return 0;
    }
    if (spec.rfind("udp://", 0) == 0)
        return OpenUdp(spec, spec.substr(6), direction, port, error);
    if (spec.rfind("pipe:", 0) == 0) {
        if (spec.size() == 5)
            return Fail(error, "bad stream port \"" + spec + "\": expected pipe:NAME");
        port = std::make_unique<PipePort>(Pipe::Get(spec.substr(5)));
        return 0;
    }
    return Fail(error, "bad stream port \"" + spec +
                           "\": expected null, file:PATH, udp://HOST:PORT or pipe:NAME");
}

std::shared_ptr<Pipe> Pipe::Get(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<Pipe>> pipes;
    std::lock_guard<std::mutex> g(lock);
    auto& p = pipes[name];
    if (!p)
        p = std::make_shared<Pipe>();
    return p;
}

void Pipe::Push(const uint8_t* data, std::size_t size) {
    std::lock_guard<std::mutex> g(m_lock);
    m_bytes.insert(m_bytes.end(), data, data + size);
}

std::size_t Pipe::Pop(uint8_t* data, std::size_t max) {
    std::lock_guard<std::mutex> g(m_lock);
    std::size_t n = std::min(max, m_bytes.size());
    std::copy(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(n), data);
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

std::vector<uint8_t> Pipe::TakeAll() {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<uint8_t> out(m_bytes.begin(), m_bytes.end());
    m_bytes.clear();
    return out;
}

std::size_t Pipe::Size() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_bytes.size();
}

}  // namespace hwsim
