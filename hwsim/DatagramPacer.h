#pragma once
// Sends datagrams at their own times, on a thread of its own: the board hands each one over (with the
// board time its last byte left the FIFO) as it completes, and this thread sends it when the wall clock
// reaches that time on the board's PaceClock. The thread does nothing else, takes no lock of the board's
// and sleeps to an absolute deadline between datagrams (spinning the last part, WakeLead), so a
// datagram leaves close to its time whatever the board's clock thread, the pump or the engine are doing.
//
// The thread asks for a real-time policy where the system grants it, else the highest priority it may
// have. Push never blocks on a send; a queue that grows past kMaxQueued (the thread has not run for
// seconds) drops its oldest datagrams, counted as the socket's refusals are.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "hwsim/StreamPort.h"
#include "hwsim/WakeLead.h"

namespace hwsim {

class DatagramPacer {
public:
    using Sender = std::function<void(const uint8_t* data, std::size_t size, uint64_t boardNs)>;
    static constexpr std::size_t kMaxQueued = 1u << 16;

    DatagramPacer(std::shared_ptr<const PaceClock> clock, Sender send);
    // Stops the thread; what is still queued is sent at once.
    ~DatagramPacer();
    DatagramPacer(const DatagramPacer&) = delete;
    DatagramPacer& operator=(const DatagramPacer&) = delete;

    // Takes the datagram held in `bytes`, which is left with a spare buffer (of a datagram sent
    // before) to build the next one in: no copy on the way.
    void Push(std::vector<uint8_t>& bytes, uint64_t boardNs);
    void Push(const uint8_t* data, std::size_t size, uint64_t boardNs);  // a copy of the bytes
    uint64_t Dropped() const;

private:
    struct Item {
        uint64_t boardNs = 0;
        std::vector<uint8_t> bytes;
    };
    void Run();
    void SendAll(std::deque<Item>& items);

    std::shared_ptr<const PaceClock> m_clock;
    Sender m_send;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    std::vector<std::vector<uint8_t>> m_spare;  // buffers of sent datagrams, for the next ones
    bool m_stop = false;
    bool m_idle = false;  // the thread waits for a datagram (and is woken by the next Push)
    uint64_t m_dropped = 0;
    WakeLead m_lead;        // the pacer thread's own
    int64_t m_lastDue = 0;  // the wall time the last datagram sent was due
    std::thread m_thread;
};

}  // namespace hwsim
