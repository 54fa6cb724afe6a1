#pragma once
// RTP (RFC 3550) as TS over IP uses it: the fixed header (section 5.1) carrying the MPEG-2 TS payload of
// RFC 2250 (payload type 33, 90 kHz timestamps), and the receiver's view of the sequence numbers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace hwsim {

constexpr std::size_t kRtpHeaderSize = 12;
constexpr uint8_t kRtpPayloadMp2t = 33;  // RFC 3551, table 5: MP2T, 90 kHz

struct RtpHeader {
    uint8_t payloadType = kRtpPayloadMp2t;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
};

// Writes the 12-byte fixed header (version 2, no padding, no extension, no CSRC).
void WriteRtpHeader(const RtpHeader& h, uint8_t* out);

// Reads a datagram: false unless it is RTP version 2 with the header, CSRC list, extension and padding
// that it announces inside it. The payload is [payload, payload + payloadSize).
bool ParseRtpPacket(const uint8_t* data, std::size_t size, RtpHeader& h, std::size_t& payload,
                    std::size_t& payloadSize);

// Puts received payloads back into sequence order and counts what the sequence numbers say. A datagram
// that comes after a later one waits in a short hold-back (at most `holdBack` datagrams, or `maxWaitNs`) for
// the ones missing before it; those that do not come in that time are lost, and nothing is put in their
// place: the payloads after the gap follow the ones before it directly. A datagram that comes after its
// gap was given up is dropped (it would land out of order) and stays counted as lost.
class RtpSequence {
public:
    using Sink = std::function<void(const uint8_t* data, std::size_t size)>;
    struct Counts {
        uint64_t received = 0;
        uint64_t lost = 0;       // missing from what was handed on
        uint64_t reordered = 0;  // came after a later one (put back in place, or too late)
        uint64_t duplicates = 0;
        uint64_t sourceChanges = 0;  // a new SSRC, or a sender that started its sequence again
    };

    explicit RtpSequence(std::size_t holdBack = 32, uint64_t maxWaitNs = 50'000'000)
        : m_holdBack(holdBack), m_maxWaitNs(maxWaitNs) {}

    // One datagram that arrived at `nowNs` (any steady clock).
    void Take(const RtpHeader& h, const uint8_t* payload, std::size_t size, uint64_t nowNs, const Sink& sink);
    // Gives up a gap that has waited longer than the hold-back allows; true when that handed anything on.
    bool Expire(uint64_t nowNs, const Sink& sink);

    const Counts& GetCounts() const { return m_counts; }

private:
    void Restart(const RtpHeader& h, const Sink& sink);
    void HandOnInOrder(const Sink& sink);
    void GiveUpFirstGap(const Sink& sink);

    std::size_t m_holdBack;
    uint64_t m_maxWaitNs;
    bool m_started = false;
    uint32_t m_ssrc = 0;
    uint64_t m_next = 0;  // extended sequence number expected next
    std::map<uint64_t, std::vector<uint8_t>> m_held;
    uint64_t m_gapSince = 0;
    std::set<uint64_t>
        m_givenUp;  // recent sequence numbers counted lost, to tell a late one from a duplicate
    Counts m_counts;
};

}  // namespace hwsim
