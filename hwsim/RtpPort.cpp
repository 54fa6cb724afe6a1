/*
 * Carries TS payloads in RTP over the socket that UdpPort runs. On the way out, SendPayload puts a
 * header before each payload and hands the result to SendDatagram. On the way in, Poll parses each
 * datagram and gives it to m_sequence, whose sink passes payloads in order to Deliver. The counts
 * kept by m_sequence feed the statistics, the status text and the trace.
 */
#include "hwsim/RtpPort.h"

#include <random>

#include "platform/Trace.h"

namespace hwsim {

namespace {

uint64_t SteadyNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

// Parsing and opening the socket each fill `error` themselves, and a failed parse skips the
// socket. The host counts as passive for an input only.
int RtpPort::Open(const std::string& spec, PortDirection direction, std::unique_ptr<StreamPort>& port,
                  std::string& error) {
    PortAddress a;
    int fd = -1;
    if (ParsePortAddress(spec, "rtp", Options(direction), direction == PortDirection::Input, a, error) != 0 ||
        OpenSocket(a, direction, fd, error) != 0)
        return -1;
    port.reset(new RtpPort(fd, std::move(a), direction));
    return 0;
}

RtpPort::RtpPort(int fd, PortAddress address, PortDirection direction)
    : UdpPort(fd, std::move(address), direction), m_direction(direction) {
    // RFC 3550, 5.1: the SSRC, the first sequence number and the timestamp's offset are random.
    std::random_device random;
    m_header.ssrc = random();
    m_header.sequence = static_cast<uint16_t>(random());
    m_timestampBase = random();
}

// The last datagram and the pacer's queue still go out with this port's headers: UdpPort's destructor
// would send them as plain payloads.
RtpPort::~RtpPort() {
    // Both calls belong in this body: once it ends, virtual calls no longer reach
    // RtpPort::SendPayload.
    Flush();
    StopPacing();
}

// 90 kHz is 9 ticks per 100,000 ns. Whole blocks and the remainder are scaled apart, so boardNs *
// 9 cannot overflow: 1,000,050,000 ns gives 10,000 * 9 + 50,000 * 9 / 100,000 = 90,004 ticks. The
// sum with the random base wraps modulo 2^32, and the sequence number goes from 65535 to 0.
void RtpPort::SendPayload(const uint8_t* payload, std::size_t size, uint64_t boardNs) {
    // The 90 kHz clock, from the board's time when these bytes left.
    m_header.timestamp =
        m_timestampBase + static_cast<uint32_t>(boardNs / 100'000 * 9 + boardNs % 100'000 * 9 / 100'000);
    m_out.resize(kRtpHeaderSize + size);
    WriteRtpHeader(m_header, m_out.data());
    std::copy(payload, payload + size, m_out.begin() + kRtpHeaderSize);
    SendDatagram(m_out.data(), m_out.size());
    ++m_header.sequence;
}

bool RtpPort::Poll() {
    const uint64_t now = SteadyNs();
    bool delivered = false;
    auto sink = [&](const uint8_t* data, std::size_t size) {
        Deliver(data, size);
        delivered = true;
    };
    // Datagrams until one hands something on (a held one waits for its gap), or none is left.
    while (!delivered) {
        const std::size_t n = Receive();
        if (n == 0) break;
        RtpHeader h;
        std::size_t at = 0, size = 0;
        if (ParseRtpPacket(m_datagram.data(), n, h, at, size))
            m_sequence.Take(h, m_datagram.data() + at, size, now, sink);
        else
            ++m_stats.invalid;
    }
    // A silent or stalled sender still gets its gap given up here. The same sink sets `delivered`,
    // so the return value covers this path too.
    if (!delivered) m_sequence.Expire(now, sink);
    TraceCounts(now, false);
    return delivered;
}

void RtpPort::TraceCounts(uint64_t nowNs, bool force) {
    const auto& c = m_sequence.GetCounts();
    const bool changed = c.lost != m_traced.lost || c.reordered != m_traced.reordered ||
                         c.duplicates != m_traced.duplicates || c.sourceChanges != m_traced.sourceChanges;
    // A change within a second of the last line is not lost: m_traced stays as it was, so the next
    // line shows the whole difference. With 5 lost traced and 8 counted since, it says "lost 8
    // (+3)". `force` skips the wait, not the test for a change.
    if (!changed || (!force && nowNs - m_lastTraceNs < 1'000'000'000)) return;
    platform::Trace(
        "stream port \"%s\": RTP lost %llu (+%llu), reordered %llu (+%llu), duplicate %llu, "
        "new sources %llu, received %llu",
        m_address.spec.c_str(), static_cast<unsigned long long>(c.lost),
        static_cast<unsigned long long>(c.lost - m_traced.lost), static_cast<unsigned long long>(c.reordered),
        static_cast<unsigned long long>(c.reordered - m_traced.reordered),
        static_cast<unsigned long long>(c.duplicates), static_cast<unsigned long long>(c.sourceChanges),
        static_cast<unsigned long long>(c.received));
    m_traced = c;
    m_lastTraceNs = nowNs;
}

StreamPort::Statistics RtpPort::GetStatistics() const {
    Statistics s = UdpPort::GetStatistics();
    const auto& c = m_sequence.GetCounts();
    s.lost = c.lost;
    s.reordered = c.reordered;
    s.duplicates = c.duplicates;
    return s;
}

std::string RtpPort::StatusText() const {
    // Only Poll feeds m_sequence, so an output has no counts to show.
    if (m_direction == PortDirection::Output) return "";
    const auto& c = m_sequence.GetCounts();
    return "RTP lost " + std::to_string(c.lost) + " reordered " + std::to_string(c.reordered);
}

}  // namespace hwsim
