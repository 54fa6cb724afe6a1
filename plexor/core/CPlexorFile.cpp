/*
 * Wraps one POSIX file descriptor so that callers deal in whole transfers. Read and ReadAt share
 * ReadFully, and Write has a loop of its own; both carry on after partial transfers and
 * interrupted calls. A descriptor of -1 means closed, which every operation checks before using
 * it.
 */
#include "plexor/core/CPlexorFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plexor {

bool CPlexorFile::OpenRead(const std::string& path) {
    // An object can be opened again: the earlier descriptor is released first, even if the new
    // open then fails.
    Close();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return m_fd >= 0;
}

bool CPlexorFile::Create(const std::string& path) {
    Close();
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return m_fd >= 0;
}

bool CPlexorFile::Seek(uint64_t offset) {
    // A position past the end of the file is accepted; the next read there returns 0 bytes.
    return m_fd >= 0 && ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

namespace {

// Reads until `n` bytes or the end of the file, retrying on EINTR; `get` is read or pread from `done`.
template <class Get>
long long ReadFully(void* buf, size_t n, Get get) {
    auto* p = static_cast<char*>(buf);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = get(p + done, n - done, done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return static_cast<long long>(done);
}

}  // namespace

long long CPlexorFile::Read(void* buf, size_t n) {
    if (m_fd < 0) return -1;
    return ReadFully(buf, n, [this](char* p, size_t k, size_t) { return ::read(m_fd, p, k); });
}

long long CPlexorFile::ReadAt(uint64_t offset, void* buf, size_t n) {
    if (m_fd < 0) return -1;
    return ReadFully(buf, n, [this, offset](char* p, size_t k, size_t done) {
        // pread does not move the file position, so after a partial read the offset must advance
        // by the bytes already got.
        return ::pread(m_fd, p, k, static_cast<off_t>(offset + done));
    });
}

long long CPlexorFile::Size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool CPlexorFile::Write(const void* buf, size_t n) {
    if (m_fd < 0) return false;
    const auto* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(m_fd, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data; the loop goes on from the first byte not yet
        // taken.
        done += static_cast<size_t>(w);
    }
    return true;
}

void CPlexorFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    // Makes a second Close, such as the destructor's, do nothing.
    m_fd = -1;
}

}  // namespace plexor
