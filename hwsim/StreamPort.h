#pragma once
// Where the simulated main board's play output goes and its record input comes from, named by a port
// string: "null", "file:PATH", "pipe:NAME" (an in-process pipe that tests and the program can both reach
// by name), and the network ports
//   udp://HOST:PORT   plain datagrams; HOST may be a multicast group (options ttl, iface, loop on play;
//                     iface, source for a source-specific join on record)
//   rtp://HOST:PORT   the same with an RTP header (MPEG-2 TS payload type 33): timestamps and sequence
//                     numbers on play, lost and reordered datagrams counted on record
//   srt://HOST:PORT   SRT (options mode=caller|listener, latency=MS)
// Ports are called by the board with its lock held: they never block for long (UDP and file writes are
// plain system calls, input reads never wait, SRT runs its library calls on a thread of its own behind a
// bounded queue).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hwsim {

enum class PortDirection { Output, Input };

class StreamPort {
public:
    virtual ~StreamPort() = default;

    // Output: bytes leaving the board, in order.
    virtual void Write(const uint8_t* data, std::size_t size);
    // Input: up to `max` bytes that have arrived by now; 0 when none.
    virtual std::size_t Read(uint8_t* data, std::size_t max);
    // The stream's packet size, for ports that cut it into datagrams (0: not packetised).
    virtual void SetPacketSize(uint32_t packetSize);
    // Sends what is held back for an incomplete datagram.
    virtual void Flush() {}
    // Bytes still to be written before the port sends its next piece (a datagram); 0 for ports that pass
    // bytes on as they come. The board's real-time clock wakes when that piece is complete.
    virtual std::size_t BytesToNextSend() const { return 0; }

    // The board's time (ns) at which the bytes of the next Write leave it: the clock of RTP timestamps.
    virtual void SetTime(uint64_t) {}
    // True once for each time the port has failed since the last call (a send the network refused, an
    // SRT link that broke); the reason is in the trace. The board reports it as its output failing.
    bool TakeFailure() { return m_failed.exchange(false); }

    struct Statistics {
        uint64_t datagrams = 0;      // sent, or received and taken in
        uint64_t lost = 0;           // input: missing from the sequence (RTP), or as SRT reports it
        uint64_t reordered = 0;      // RTP input: came after a later one
        uint64_t duplicates = 0;     // RTP input: came twice (the second is dropped)
        uint64_t invalid = 0;        // RTP input: not RTP version 2, or too short (dropped)
        uint64_t dropped = 0;        // not carried: a full queue, no SRT peer, a send the network refused
        uint64_t retransmitted = 0;  // SRT: packets sent again
        double rttMs = 0;            // SRT: round-trip time
        bool connected = true;       // SRT: a peer is connected
        uint64_t failures = 0;       // times the port failed
    };
    virtual Statistics GetStatistics() const { return {}; }
    // What to show beside the measured rate ("" when the port has nothing to say), e.g.
    // "RTP lost 3 reordered 1" or "SRT RTT 1.2 ms loss 0 retrans 0".
    virtual std::string StatusText() const { return ""; }

    uint64_t BytesWritten() const { return m_written; }
    uint64_t BytesRead() const { return m_read; }

protected:
    // A port that fails traces why (once per failure) and raises the flag TakeFailure reads.
    void ReportFailure(const std::string& spec, const std::string& why);

    uint64_t m_written = 0;
    uint64_t m_read = 0;
    std::atomic<bool> m_failed{false};
};

// Parses the port string and opens the port. 0, or -1 with a message in `error`.
int OpenStreamPort(const std::string& spec, PortDirection direction, std::unique_ptr<StreamPort>& port,
                   std::string& error);

// An in-process byte pipe, found by name; "pipe:NAME" ports write into or read from it.
class Pipe {
public:
    static std::shared_ptr<Pipe> Get(const std::string& name);  // created on first use

    void Push(const uint8_t* data, std::size_t size);
    std::size_t Pop(uint8_t* data, std::size_t max);
    std::vector<uint8_t> TakeAll();
    std::size_t Size() const;

private:
    mutable std::mutex m_lock;
    std::deque<uint8_t> m_bytes;
};

}  // namespace hwsim
