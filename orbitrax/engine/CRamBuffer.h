#pragma once
// The RAM-mode buffer: memory locked in physical RAM so that a playback from it never waits on paging.
// The working-set limit (RLIMIT_MEMLOCK here) is raised to 641 MiB, stepping the size down by 10 MiB
// while the system refuses, the memory is committed with the same step-down, and most of it is locked.
// Each refusal that ends the attempt comes back with the system's own error text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orbitrax {

// The system calls the buffer needs; tests replace them to refuse at chosen sizes.
struct RamMemoryOps {
    std::function<bool()> readLimits;                     // false: cannot read the working-set limits
    std::function<bool(std::size_t bytes)> setLimit;      // working set (lock limit) of this size
    std::function<void*(std::size_t bytes)> commit;       // nullptr on failure
    std::function<bool(void* p, std::size_t bytes)> lock;
    std::function<void(void* p, std::size_t committed, std::size_t locked)> release;
    std::function<std::string()> lastErrorText;          // the system's text for the last failure
    static RamMemoryOps Posix();
};

class CRamBuffer {
public:
    static constexpr std::size_t kMiB = std::size_t{1} << 20;
    static constexpr std::size_t kWorkingSet = 0x28100000;  // 641 MiB

    explicit CRamBuffer(RamMemoryOps ops = RamMemoryOps::Posix()) : m_ops(std::move(ops)) {}
    ~CRamBuffer() { Free(); }
    CRamBuffer(const CRamBuffer&) = delete;
    CRamBuffer& operator=(const CRamBuffer&) = delete;

    // 0, or -1 with the system's text in `error` (nothing is kept then).
    int Allocate(std::string& error);
    void Free();
    bool Allocated() const { return m_data != nullptr; }
    uint8_t* Data() const { return m_data; }
    std::size_t LockedSize() const { return m_locked; }

private:
    RamMemoryOps m_ops;
    uint8_t* m_data = nullptr;
    std::size_t m_committed = 0;
    std::size_t m_locked = 0;
};

}  // namespace orbitrax
