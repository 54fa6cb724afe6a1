/*
 * Turns a mutex name into a lock file path and keeps an exclusive flock on that file for as long
 * as the descriptor in m_fd stays open, from a successful Acquire until Release or the destructor.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Paths.h"

namespace platform {

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::LockFilePath(const std::string& mutexName, const std::string& folder) {
    std::string name;
    for (char c : mutexName) {
        const bool fit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == ' ' || c == ',' || c == '.' || c == '-' || c == '_';
        name += fit ? c : '_';
    }
    // An empty name becomes "_" and ".." becomes "_..", so the file name never starts with a dot.
    if (name.empty() || name[0] == '.') name = "_" + name;
    return (folder.empty() ? RuntimeFolder() : folder) + "/" + name + ".lock";
}

int InstanceLock::Acquire(const std::string& mutexName, const std::string& folder) {
    if (IsHeld()) return 0;
    const std::string dir = folder.empty() ? RuntimeFolder() : folder;
    int rc = MakeFolders(dir);
    if (rc != 0) return rc;
    int fd = open(LockFilePath(mutexName, dir).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -errno;
    // LOCK_NB makes a lock held elsewhere fail at once. Each open has its own flock, so a second
    // object in this process is refused too.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
        int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? kAlreadyHeld : -err;
    }
    m_fd = fd;
    return 0;
}

void InstanceLock::Release() {
    if (m_fd < 0) return;
    // The file stays: removing it would let a racing starter lock a fresh inode beside ours.
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}

}  // namespace platform
