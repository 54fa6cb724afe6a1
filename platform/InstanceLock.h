#pragma once
// The single-instance guard: an exclusive flock on a lock file named after the mutex name, in the
// runtime folder. The kernel drops the lock when the holder dies, so a crashed instance never blocks
// the next start.

#include <string>

namespace platform {

class InstanceLock {
public:
    static constexpr int kAlreadyHeld = -17;  // another holder has the lock (-EEXIST)

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // 0 when this object now holds the lock, kAlreadyHeld when someone else does, -errno otherwise.
    // folder empty: RuntimeFolder().
    int Acquire(const std::string& mutexName, const std::string& folder = {});
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // The lock file's path for a mutex name ('/' and other characters unfit for a file name become '_').
    static std::string LockFilePath(const std::string& mutexName, const std::string& folder = {});

private:
    int m_fd = -1;
};

}  // namespace platform
