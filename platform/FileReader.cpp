/*
 * Reads a file through a POSIX descriptor, either in sequence or at a given offset. Read serves
 * small requests from m_buffer and refills it through ReadFromFile, while ReadAt goes around the
 * buffer with pread. Both end in ReadUntil, which repeats short reads, so a result below the
 * requested count means the end of the file.
 */
#include "platform/FileReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Calls readSome(done) until `count` bytes are in, the file ends (0) or it fails (-1); an interrupted
// call is made again.
template <class ReadSome>
int64_t ReadUntil(std::size_t count, ReadSome&& readSome) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = readSome(done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int64_t>(done);
}

}  // namespace

FileReader::FileReader(std::size_t bufferBytes) : m_buffer(bufferBytes) {}

FileReader::~FileReader() { Close(); }

int FileReader::Open(const std::string& path) {
    Close();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return m_fd >= 0 ? 0 : -1;
}

void FileReader::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    // Bytes left in the buffer belong to the old file and must not be handed out after the next
    // Open.
    m_fill = m_cursor = 0;
}

bool FileReader::Seek(uint64_t position) {
    // Empties the buffer, whose bytes come from the old position, so the next Read goes to the
    // file.
    m_fill = m_cursor = 0;
    return m_fd >= 0 && ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

int64_t FileReader::ReadFromFile(uint8_t* dest, std::size_t count) {
    return ReadUntil(count, [&](std::size_t done) { return ::read(m_fd, dest + done, count - done); });
}

int64_t FileReader::Read(uint8_t* dest, std::size_t count) {
    if (m_fd < 0) return -1;
    if (m_buffer.empty()) return ReadFromFile(dest, count);
    std::size_t done = 0;
    while (done < count) {
        if (m_cursor == m_fill) {
            // A read as large as the buffer goes straight to the caller.
            if (count - done >= m_buffer.size()) {
                // With a 4096-byte buffer holding 100 unread bytes, a request for 5000 copies
                // those 100 and reads 4900 here. A request for 4100 copies 100, refills the buffer
                // and takes 4000, leaving 96 for the next call.
                const int64_t n = ReadFromFile(dest + done, count - done);
                if (n < 0) return -1;
                return static_cast<int64_t>(done) + n;
            }
            const int64_t n = ReadFromFile(m_buffer.data(), m_buffer.size());
            if (n < 0) return -1;
            m_fill = static_cast<std::size_t>(n);
            m_cursor = 0;
            // An empty refill is the end of the file; the bytes copied so far are returned,
            // possibly 0.
            if (m_fill == 0) break;
        }
        const std::size_t take = std::min(count - done, m_fill - m_cursor);
        std::memcpy(dest + done, m_buffer.data() + m_cursor, take);
        m_cursor += take;
        done += take;
    }
    return static_cast<int64_t>(done);
}

int64_t FileReader::ReadAt(uint64_t offset, uint8_t* dest, std::size_t count) const {
    if (m_fd < 0) return -1;
    // pread does not move the descriptor's position, so the buffer and the next sequential refill
    // still follow on from each other.
    return ReadUntil(count, [&](std::size_t done) {
        return ::pread(m_fd, dest + done, count - done, static_cast<off_t>(offset + done));
    });
}

}  // namespace platform
