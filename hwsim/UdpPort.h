#pragma once
// udp://HOST:PORT: TS over plain UDP datagrams, unicast or multicast.
//   play:   options ttl=0..255 (hops; for a group the multicast TTL), iface=NAME|ADDRESS and loop=0|1 (a
//           group only: the interface the datagrams leave by, and whether this host hears them too)
//   record: HOST is the address to listen on, or a multicast group to join; for a group iface=NAME|ADDRESS
//           (the interface to join on) and source=ADDRESS (a source-specific join)
// Sends never wait: a datagram the socket cannot take at once is dropped and counted, and a send the
// network refuses (no route, interface gone) is reported once as the port failing until a send succeeds
// again. A unicast peer that is not listening is no failure: a UDP sender does not care. In real time
// each datagram is sent when its last byte is due on the wire (DatagramPort), not when the board's clock
// thread happens to run.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hwsim/DatagramPort.h"
#include "hwsim/PortAddress.h"

namespace hwsim {

class UdpPort : public DatagramPort {
public:
    static int Open(const std::string& spec, PortDirection direction, std::unique_ptr<StreamPort>& port,
                    std::string& error);
    ~UdpPort() override;

    Statistics GetStatistics() const override;

protected:
    UdpPort(int fd, PortAddress address, PortDirection direction)
        : m_fd(fd), m_address(std::move(address)), m_output(direction == PortDirection::Output) {}
    // The socket for `a`: connected for play, bound (and joined to the group) for record.
    static int OpenSocket(const PortAddress& a, PortDirection direction, int& fd, std::string& error);
    static const std::vector<std::string>& Options(PortDirection direction);

    void SendPayload(const uint8_t* payload, std::size_t size, uint64_t) override { SendDatagram(payload, size); }
    bool PacedOutput() const override { return m_output; }
    bool Poll() override;
    void SendDatagram(const uint8_t* data, std::size_t size);
    // One datagram that has arrived (its size), or 0 when none has.
    std::size_t Receive();

    int m_fd;
    PortAddress m_address;
    bool m_output;
    mutable std::mutex m_statsLock;  // sends count on the pacer's thread
    Statistics m_stats;
    std::vector<uint8_t> m_datagram = std::vector<uint8_t>(65536);  // the last one received
    bool m_broken = false;
};

}  // namespace hwsim
