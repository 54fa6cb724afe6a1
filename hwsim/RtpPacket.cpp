/*
 * Writes and parses RTP headers and puts received payloads back into sequence order. RtpSequence
 * extends the 16-bit sequence numbers to 64 bits around m_next, the number it expects next. Take
 * hands on a payload that fits at once and stores a later one in m_held; a gap is given up when
 * too many payloads wait or when Expire finds it too old. Since Expire is the only check on
 * waiting time, the caller has to keep calling it even when nothing arrives.
 */
#include "hwsim/RtpPacket.h"

namespace hwsim {

namespace {

// Sequence numbers further back than this are a sender that started again, not a late datagram
// (RFC 3550, appendix A.1: MAX_MISORDER).
constexpr int kMaxMisorder = 100;
// Limits m_givenUp; the lowest numbers are forgotten first, and a datagram arriving for one of
// those counts as a duplicate.
constexpr std::size_t kGivenUpMemory = 1024;

}  // namespace

void WriteRtpHeader(const RtpHeader& h, uint8_t* out) {
    out[0] = 0x80;  // version 2
    out[1] = static_cast<uint8_t>((h.marker ? 0x80 : 0) | (h.payloadType & 0x7F));
    out[2] = static_cast<uint8_t>(h.sequence >> 8);
    out[3] = static_cast<uint8_t>(h.sequence);
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = static_cast<uint8_t>(h.timestamp >> (24 - 8 * i));
        out[8 + i] = static_cast<uint8_t>(h.ssrc >> (24 - 8 * i));
    }
}

bool ParseRtpPacket(const uint8_t* data, std::size_t size, RtpHeader& h, std::size_t& payload,
                    std::size_t& payloadSize) {
    if (size < kRtpHeaderSize || (data[0] >> 6) != 2) return false;
    auto be32 = [&](std::size_t at) {
        return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
               static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
    };
    h.marker = (data[1] & 0x80) != 0;
    h.payloadType = data[1] & 0x7F;
    h.sequence = static_cast<uint16_t>(data[2] << 8 | data[3]);
    h.timestamp = be32(4);
    h.ssrc = be32(8);
    // Up to 15 entries of 4 bytes may follow. The offset can pass the end of the datagram here;
    // the tests below catch that before anything is read there.
    std::size_t at = kRtpHeaderSize + 4u * (data[0] & 0x0F);  // the CSRC list
    if (data[0] & 0x10) {  // a header extension: 4 bytes + its length in words
        if (at + 4 > size) return false;
        at += 4 + 4u * (static_cast<std::size_t>(data[at + 2]) << 8 | data[at + 3]);
    }
    std::size_t end = size;
    if (data[0] & 0x20) {  // padding: its length is the last byte
        // The padding length includes its own byte, so 0 is invalid.
        if (data[size - 1] == 0 || data[size - 1] > size) return false;
        end -= data[size - 1];
    }
    if (at > end) return false;
    payload = at;
    payloadSize = end - at;
    return true;
}

// Hands on what is held from the old run first, counting its gaps as lost, so old payloads do not
// end up behind new ones. The given-up numbers are cleared because they have no meaning in the new
// numbering.
void RtpSequence::Restart(const RtpHeader& h, const Sink& sink) {
    while (!m_held.empty()) GiveUpFirstGap(sink);
    if (m_started) ++m_counts.sourceChanges;
    m_started = true;
    m_ssrc = h.ssrc;
    m_next = h.sequence;
    m_givenUp.clear();
}

void RtpSequence::HandOnInOrder(const Sink& sink) {
    for (auto it = m_held.begin(); it != m_held.end() && it->first == m_next; it = m_held.erase(it)) {
        sink(it->second.data(), it->second.size());
        ++m_next;
    }
}

// Needs a non-empty m_held. With m_next 10 and 13 and 14 held, it counts 3 lost, remembers 10 to
// 12, hands on 13 and 14 and leaves m_next at 15.
void RtpSequence::GiveUpFirstGap(const Sink& sink) {
    const uint64_t first = m_held.begin()->first;
    m_counts.lost += first - m_next;
    for (uint64_t s = m_next; s < first; ++s) m_givenUp.insert(s);
    while (m_givenUp.size() > kGivenUpMemory) m_givenUp.erase(m_givenUp.begin());
    m_next = first;
    HandOnInOrder(sink);
}

void RtpSequence::Take(const RtpHeader& h, const uint8_t* payload, std::size_t size, uint64_t nowNs,
                       const Sink& sink) {
    ++m_counts.received;
    if (!m_started || h.ssrc != m_ssrc) Restart(h, sink);
    // The signed 16-bit difference carries the order across the wrap: if 65535 is expected and 1
    // arrives, delta is 2 and the extended number becomes 65537.
    const auto delta =
        static_cast<int16_t>(static_cast<uint16_t>(h.sequence - static_cast<uint16_t>(m_next)));
    if (delta < -kMaxMisorder) {
        Restart(h, sink);
    } else if (delta < 0) {
        const uint64_t late = m_next + delta;
        if (m_givenUp.erase(late))
            ++m_counts.reordered;  // too late: it stays lost
        else
            ++m_counts.duplicates;
        return;
    }
    // A negative delta gets here only after Restart, which has set m_next to this very datagram,
    // so it counts as 0.
    const uint64_t seq = m_next + static_cast<uint64_t>(delta < 0 ? 0 : delta);
    if (seq == m_next) {
        if (!m_held.empty()) ++m_counts.reordered;  // later ones came first
        sink(payload, size);
        ++m_next;
        HandOnInOrder(sink);
        if (!m_held.empty()) m_gapSince = nowNs;  // the next gap waits from now
        return;
    }
    if (m_held.count(seq)) {
        ++m_counts.duplicates;
        return;
    }
    // The wait is timed from the first payload held behind the gap; later ones do not extend it.
    if (m_held.empty()) m_gapSince = nowNs;
    m_held.emplace(seq, std::vector<uint8_t>(payload, payload + size));
    while (m_held.size() > m_holdBack) {
        GiveUpFirstGap(sink);
        m_gapSince = nowNs;
    }
}

// Once the wait is over every gap among the held payloads is given up, not just the first, and
// m_held ends up empty.
bool RtpSequence::Expire(uint64_t nowNs, const Sink& sink) {
    if (m_held.empty() || nowNs - m_gapSince < m_maxWaitNs) return false;
    while (!m_held.empty()) GiveUpFirstGap(sink);
    return true;
}

}  // namespace hwsim
