#pragma once
// The part every network port shares: the output is cut into datagrams of seven packets when the stream
// is packetised (the usual TS-over-IP size, 1316 bytes for 188-byte packets) and of 1316 bytes when it is
// not; the input is handed out as bytes in arrival order across reads of any size.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hwsim/StreamPort.h"

namespace hwsim {

class DatagramPort : public StreamPort {
public:
    // maxPayload: the most a datagram may carry (0: no limit); fewer packets go in one when seven would
    // not fit.
    explicit DatagramPort(std::size_t maxPayload = 0) : m_maxPayload(maxPayload) {}

    void SetPacketSize(uint32_t packetSize) override;
    void Write(const uint8_t* data, std::size_t size) override;
    void Flush() override;
    std::size_t BytesToNextSend() const override { return m_datagram - m_pending.size(); }
    std::size_t Read(uint8_t* data, std::size_t max) override;

protected:
    // Sends one datagram's payload; never blocks.
    virtual void SendPayload(const uint8_t* payload, std::size_t size) = 0;
    // Input: takes what has arrived by now into the input (Deliver); false when nothing had.
    virtual bool Poll() { return false; }
    void Deliver(const uint8_t* data, std::size_t size);

private:
    std::size_t m_maxPayload;
    std::size_t m_datagram = 1316;
    std::vector<uint8_t> m_pending;
    std::vector<uint8_t> m_in;  // arrived, not yet read
    std::size_t m_inOffset = 0;
};

}  // namespace hwsim
