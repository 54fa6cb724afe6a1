#pragma once
// rtp://HOST:PORT: TS in RTP over UDP (RFC 3550 with the MPEG-2 TS payload of RFC 2250), unicast or
// multicast, with the options of udp://.
//   play:   each datagram is a 12-byte header (payload type 33, a sequence number one up from the last, a
//           90 kHz timestamp from the board's clock when its last byte left, and this port's random
//           SSRC) and seven packets
//   record: the payloads are taken in sequence order; lost, reordered and duplicate datagrams are counted
//           from the sequence numbers (RtpSequence) and shown beside the measured rate and in the trace;
//           a gap is left a gap: no byte is made up for what was lost

#include <chrono>
#include <memory>
#include <string>

#include "hwsim/RtpPacket.h"
#include "hwsim/UdpPort.h"

namespace hwsim {

class RtpPort : public UdpPort {
public:
    static int Open(const std::string& spec, PortDirection direction, std::unique_ptr<StreamPort>& port,
                    std::string& error);

    ~RtpPort() override;
    Statistics GetStatistics() const override;
    std::string StatusText() const override;

    uint32_t Ssrc() const { return m_header.ssrc; }

private:
    RtpPort(int fd, PortAddress address, PortDirection direction);
    void SendPayload(const uint8_t* payload, std::size_t size, uint64_t boardNs) override;
    bool Poll() override;
    void TraceCounts(uint64_t nowNs, bool force);

    PortDirection m_direction;
    RtpHeader m_header;
    uint32_t m_timestampBase = 0;
    std::vector<uint8_t> m_out;
    RtpSequence m_sequence;
    RtpSequence::Counts m_traced;
    uint64_t m_lastTraceNs = 0;
};

}  // namespace hwsim
