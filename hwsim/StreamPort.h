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

// When the bytes of a play step leave the board's FIFO, at the rate num / den bit/s: the step starts at
// startNs with `credit` bit-nanoseconds (times den) carried in, and the first `held` bytes written in it
// had left in an earlier step (the update function holds back a packet until it is whole).
struct ByteSchedule {
    uint64_t startNs = 0;
    unsigned __int128 credit = 0;
    uint64_t num = 0;
    unsigned __int128 unit = 0;  // den x 8e9: the credit one byte takes
    uint64_t held = 0;
    // The board time at which byte k (1-based) of the step's writes had left.
    uint64_t TimeOf(uint64_t k) const {
        if (k <= held || num == 0) return startNs;
        const unsigned __int128 need = static_cast<unsigned __int128>(k - held) * unit;
        return need <= credit ? startNs : startNs + static_cast<uint64_t>((need - credit + num - 1) / num);
    }
};

// Board time on the wall clock (CLOCK_MONOTONIC): wall = board + Offset(). The board's clock thread keeps
// it, a lead included, so that a port sends a datagram a fixed time after its bytes left the FIFO and
// the clock thread's own lateness (up to the lead) does not reach the output.
class PaceClock {
public:
    int64_t Offset() const { return m_offset.load(std::memory_order_relaxed); }
    void SetOffset(int64_t ns) { m_offset.store(ns, std::memory_order_relaxed); }

private:
    std::atomic<int64_t> m_offset{0};
};

class StreamPort {
public:
    virtual ~StreamPort() = default;

    // Output: bytes leaving the board, in order.
    virtual void Write(const uint8_t* data, std::size_t size);
    // Input: up to `max` bytes that have arrived by now; 0 when none.
    virtual std::size_t Read(uint8_t* data, std::size_t max);
    // Input: drops what arrived while nobody was reading (a network socket's queue), so that a record
    // that starts takes the stream from now on, as the board's input would; returns the bytes dropped.
    // Sources that hold nothing back (file, pipe) keep their bytes.
    virtual std::size_t DiscardPending() { return 0; }
    // Input: a source that can wait (a file) gives the board what its FIFO has room for and keeps the
    // rest; one that cannot (a network; a pipe, which stands for a live feed in tests) loses what does not
    // fit, which the board reports as its FIFO overflowing.
    virtual bool InputWaits() const { return false; }
    // Input: the rate in bit/s at which the source delivers (a file given `?rate=`), 0 for "as it comes".
    virtual uint64_t InputRate() const { return 0; }
    // The stream's packet size, for ports that cut it into datagrams (0: not packetised).
    virtual void SetPacketSize(uint32_t packetSize);
    // Sends what is held back for an incomplete datagram.
    virtual void Flush() {}

    // The board's time (ns) at which the bytes of the next Write leave it: the clock of RTP timestamps.
    virtual void SetTime(uint64_t) {}
    // Finer: when each byte of the next writes left the board (set after SetTime, before each step's
    // writes), so that a datagram carries the time of its own last byte.
    virtual void SetSchedule(const ByteSchedule&) {}
    // Real time: the board's time on the wall clock. Ports that pace their datagrams send each one when
    // the wall clock reaches its time (on a thread of their own); nullptr (virtual time) sends at once.
    virtual void SetPaceClock(std::shared_ptr<const PaceClock>) {}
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
