/*
 * Sets up the RAM-mode buffer through replaceable system calls, in an order that matters: limit,
 * mapping, lock. The size one step settles on is where the next starts, so the mapping never
 * exceeds the limit that was set. Members change only after the lock succeeds, so a failed
 * Allocate leaves the object empty and can be tried again.
 */
#include "orbitrax/engine/CRamBuffer.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace orbitrax {

RamMemoryOps RamMemoryOps::Posix() {
    RamMemoryOps ops;
    ops.readLimits = [] {
        rlimit r{};
        return getrlimit(RLIMIT_MEMLOCK, &r) == 0;
    };
    ops.setLimit = [](std::size_t bytes) {
        rlimit r{};
        if (getrlimit(RLIMIT_MEMLOCK, &r) != 0) return false;
        r.rlim_cur = bytes;
        if (r.rlim_max != RLIM_INFINITY && r.rlim_max < bytes) r.rlim_max = bytes;  // only a privileged raise
        return setrlimit(RLIMIT_MEMLOCK, &r) == 0;
    };
    ops.commit = [](std::size_t bytes) -> void* {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    };
    ops.lock = [](void* p, std::size_t bytes) { return mlock(p, bytes) == 0; };
    ops.release = [](void* p, std::size_t committed, std::size_t locked) {
        if (locked) munlock(p, locked);
        munmap(p, committed);
    };
    ops.lastErrorText = [] { return std::string(std::strerror(errno)); };
    return ops;
}

int CRamBuffer::Allocate(std::string& error) {
    if (m_data) return 0;
    if (!m_ops.readLimits()) {
        error = m_ops.lastErrorText();
        return -1;
    }
    // The working set: 641, 631, ... 51 MiB; the size that succeeded is the size to commit.
    std::size_t mib = kWorkingSet / kMiB;
    while (!m_ops.setLimit(mib * kMiB)) {
        if (mib <= 51) {
            error = m_ops.lastErrorText();
            return -1;
        }
        mib -= 10;
    }
    void* p = nullptr;
    for (;;) {
        p = m_ops.commit(mib * kMiB);
        // 61 still steps down, so 51 MiB is the last size tried; a failure there leaves p null.
        if (p || mib <= 50 + 10) break;
        mib -= 10;
    }
    if (!p) {
        error = m_ops.lastErrorText();
        return -1;
    }
    // The lock stays below the limit: 641 MiB committed locks 640, 251 locks 221, 51 locks 21.
    const std::size_t lockMiB = mib >= 256 ? mib - 1 : mib - 30;
    if (!m_ops.lock(p, lockMiB * kMiB)) {
        // The text is taken before the release, whose own system calls could overwrite errno. A
        // locked size of 0 skips munlock.
        error = m_ops.lastErrorText();
        m_ops.release(p, mib * kMiB, 0);
        return -1;
    }
    m_data = static_cast<uint8_t*>(p);
    m_committed = mib * kMiB;
    m_locked = lockMiB * kMiB;
    return 0;
}

void CRamBuffer::Free() {
    if (!m_data) return;
    m_ops.release(m_data, m_committed, m_locked);
    // Clearing the pointer makes a second Free, or the destructor after it, do nothing.
    m_data = nullptr;
    m_committed = m_locked = 0;
}

}  // namespace orbitrax
