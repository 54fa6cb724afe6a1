#pragma once
// The part every network port shares: the output is cut into datagrams of seven packets when the stream
// is packetised (the usual TS-over-IP size, 1316 bytes for 188-byte packets) and of 1316 bytes when it is
// not; the input is handed out as bytes in arrival order across reads of any size. Each datagram carries
// the board time its last byte left the FIFO; in real time a port that paces its output (PacedOutput)
// sends it at that time from a DatagramPacer of its own, in virtual time at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "hwsim/DatagramPacer.h"
#include "hwsim/StreamPort.h"

namespace hwsim {

class DatagramPort : public StreamPort {
public:
    // maxPayload: the most a datagram may carry (0: no limit); fewer packets go in one when seven would
    // not fit.
    explicit DatagramPort(std::size_t maxPayload = 0) : m_maxPayload(maxPayload) {}
    ~DatagramPort() override;

    void SetPacketSize(uint32_t packetSize) override;
    void Write(const uint8_t* data, std::size_t size) override;
    void Flush() override;
    void SetTime(uint64_t ns) override;
    void SetSchedule(const ByteSchedule& schedule) override;
    void SetPaceClock(std::shared_ptr<const PaceClock> clock) override;
    std::size_t Read(uint8_t* data, std::size_t max) override;
    std::size_t DiscardPending() override;

protected:
    // Sends one datagram's payload, whose last byte left the board at boardNs; never blocks. With a pacer
    // it is called on the pacer's thread (and on none other while the pacer runs).
    virtual void SendPayload(const uint8_t* payload, std::size_t size, uint64_t boardNs) = 0;
    // Whether the output is sent at its times in real time (ports with a pacing of their own say no).
    virtual bool PacedOutput() const { return false; }
    // Stops the pacer, sending what it holds: a derived port calls it first in its destructor, while
    // SendPayload can still run.
    void StopPacing();
    uint64_t PacerDropped() const { return m_pacer ? m_pacer->Dropped() : m_pacerDropped; }
    // Input: takes what has arrived by now into the input (Deliver); false when nothing had.
    virtual bool Poll() { return false; }
    void Deliver(const uint8_t* data, std::size_t size);

private:
    void CompletePending();  // m_pending is a whole datagram (or the last part of the output)

    std::size_t m_maxPayload;
    std::size_t m_datagram = 1316;
    std::vector<uint8_t> m_pending;
    uint64_t m_timeNs = 0;
    ByteSchedule m_schedule;
    bool m_scheduled = false;
    uint64_t m_scheduledBytes = 0;  // written since the schedule was set
    std::unique_ptr<DatagramPacer> m_pacer;
    uint64_t m_pacerDropped = 0;  // by pacers that have stopped
    std::vector<uint8_t> m_in;  // arrived, not yet read
    std::size_t m_inOffset = 0;
};

}  // namespace hwsim
