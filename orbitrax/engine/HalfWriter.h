#pragma once
// The disk writes of a capture: one 128 KiB half in flight on a thread of its own while the other half
// fills, so that a slow disk does not hold up the reading of the input (at most one write in flight).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace orbitrax {

// Writes all of `size` bytes at `at` (or at the file's position when `at` is negative); false on failure.
bool WriteAll(int fd, const uint8_t* data, std::size_t size, int64_t at = -1);

class HalfWriter {
public:
    HalfWriter();
    ~HalfWriter();  // waits for the write in flight
    HalfWriter(const HalfWriter&) = delete;
    HalfWriter& operator=(const HalfWriter&) = delete;

    // Hands the bytes over; they must stay untouched until the next Wait.
    void Submit(int fd, const uint8_t* data, std::size_t size, uint64_t at);
    // Waits for the write in flight; false once any write has failed.
    bool Wait();

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_cv;
    int m_fd = -1;
    const uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    uint64_t m_at = 0;
    bool m_pending = false;
    bool m_quit = false;
    bool m_ok = true;
    std::thread m_thread;
};

}  // namespace orbitrax
