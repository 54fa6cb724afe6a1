#pragma once
// Where the simulated main board's play output goes and its record input comes from, named by a port
// string: "null", "file:PATH", "udp://HOST:PORT" or "pipe:NAME" (an in-process pipe that tests and the
// program can both reach by name). Ports are called by the board with its lock held: they never block
// for long (UDP and file writes are plain system calls; input reads never wait).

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

    uint64_t BytesWritten() const { return m_written; }
    uint64_t BytesRead() const { return m_read; }

protected:
    uint64_t m_written = 0;
    uint64_t m_read = 0;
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
