#include "hwsim/StreamPort.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "hwsim/PortAddress.h"
#include "hwsim/RtpPort.h"
#include "hwsim/SrtPort.h"
#include "hwsim/UdpPort.h"
#include "platform/Trace.h"

namespace hwsim {

void StreamPort::Write(const uint8_t*, std::size_t size) {
    m_written += size;
}
std::size_t StreamPort::Read(uint8_t*, std::size_t) {
    return 0;
}
void StreamPort::SetPacketSize(uint32_t) {}

void StreamPort::ReportFailure(const std::string& spec, const std::string& why) {
    platform::Trace("stream port \"%s\" failed: %s", spec.c_str(), why.c_str());
    // The flag holds no count: two failures before the next TakeFailure are read as one.
    m_failed = true;
}

namespace {

// "null": swallows the output (counting it) and never delivers input.
class NullPort : public StreamPort {};

class FilePort : public StreamPort {
public:
    explicit FilePort(std::FILE* f, uint64_t rate = 0) : m_file(f), m_rate(rate) {}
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
    bool InputWaits() const override { return true; }
    uint64_t InputRate() const override { return m_rate; }

private:
    std::FILE* m_file;
    uint64_t m_rate;
};

class PipePort : public StreamPort {
public:
    explicit PipePort(std::shared_ptr<Pipe> pipe) : m_pipe(std::move(pipe)) {}
    void Write(const uint8_t* data, std::size_t size) override {
        m_pipe->Push(data, size);
        m_written += size;
    }
    std::size_t Read(uint8_t* data, std::size_t max) override {
        // Pop removes what it returns, so two readers of one name share out the stream rather than
        // each seeing all of it.
        std::size_t n = m_pipe->Pop(data, max);
        m_read += n;
        return n;
    }

private:
    std::shared_ptr<Pipe> m_pipe;
};

// A record file's rate, "PATH?rate=MBPS" (Mbit/s, decimals allowed): taken off the path. A path without
// the suffix keeps its rate 0 (the file gives what the board's FIFO has room for). False for a bad rate.
bool ParseFileRate(std::string& path, uint64_t& rate) {
    static constexpr char kSuffix[] = "?rate=";
    const std::size_t at = path.rfind(kSuffix);
    if (at == std::string::npos) return true;
    const std::string text = path.substr(at + sizeof kSuffix - 1);
    char* end = nullptr;
    errno = 0;
    const double mbps = std::strtod(text.c_str(), &end);
    if (text.empty() || errno != 0 || end == nullptr || *end != '\0' || !(mbps > 0) || mbps > 1000)
        return false;
    rate = static_cast<uint64_t>(mbps * 1e6 + 0.5);
    path.resize(at);
    return rate > 0;
}

using Opener = int (*)(const std::string&, PortDirection, std::unique_ptr<StreamPort>&, std::string&);
struct NetworkKind {
    const char* prefix;
    Opener open;
};
const NetworkKind kNetworkKinds[] = {
    {"udp://", &UdpPort::Open},
    {"rtp://", &RtpPort::Open},
    {"srt://", &OpenSrtPort},
};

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
        uint64_t rate = 0;
        if (direction == PortDirection::Input && !ParseFileRate(path, rate))
            return BadPort(spec, "expected file:PATH?rate=MBPS with a rate above 0 and at most 1000 Mbit/s",
                           error);
        if (path.empty()) return BadPort(spec, "expected file:PATH", error);
        std::FILE* f = std::fopen(path.c_str(), direction == PortDirection::Input ? "rb" : "wb");
        if (!f) return CannotOpen(spec, std::strerror(errno), error);
        port = std::make_unique<FilePort>(f, rate);
        return 0;
    }
    for (const NetworkKind& kind : kNetworkKinds)
        if (spec.rfind(kind.prefix, 0) == 0) return kind.open(spec, direction, port, error);
    if (spec.rfind("pipe:", 0) == 0) {
        if (spec.size() == 5) return BadPort(spec, "expected pipe:NAME", error);
        port = std::make_unique<PipePort>(Pipe::Get(spec.substr(5)));
        return 0;
    }
    return BadPort(spec,
                   "expected null, file:PATH, udp://HOST:PORT, rtp://HOST:PORT, srt://HOST:PORT or "
                   "pipe:NAME",
                   error);
}

std::shared_ptr<Pipe> Pipe::Get(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<Pipe>> pipes;
    std::lock_guard<std::mutex> g(lock);
    auto& p = pipes[name];
    if (!p) p = std::make_shared<Pipe>();
    return p;
}

void Pipe::Push(const uint8_t* data, std::size_t size) {
    std::lock_guard<std::mutex> g(m_lock);
    m_bytes.insert(m_bytes.end(), data, data + size);
}

std::size_t Pipe::Pop(uint8_t* data, std::size_t max) {
    std::lock_guard<std::mutex> g(m_lock);
    // With 10 bytes stored and max 4, this hands out 4 and leaves 6 for the next call.
    std::size_t n = std::min(max, m_bytes.size());
    std::copy(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(n), data);
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

std::vector<uint8_t> Pipe::TakeAll() {
    // Copy and clear share one lock, so a Push cannot land between them and be lost.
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
