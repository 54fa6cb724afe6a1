/*
 * Hands out fixed-size units from one buffer that is topped up from a file descriptor. NextPacket
 * returns pointers into that buffer and calls Refill when less than a whole unit is left;
 * ReadPacket copies the unit out on top of it. Rewind and ReadHead move the file position and
 * empty the buffer together, so the two stay in step. ReadAt uses pread and disturbs neither.
 */
#include "orbitrax/analysis/PacketReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orbitrax::analysis {

namespace {

// read() until count bytes or the end of the file; -1 on an error.
ssize_t ReadFull(int fd, uint8_t* dest, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, dest + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

}  // namespace

PacketReader::PacketReader() : m_buffer(kBufferSize) {}

PacketReader::~PacketReader() { Close(); }

int PacketReader::Open(const std::string& path) {
    Close();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) return kErrOpen;
    m_fill = m_cursor = 0;
    m_packetSize = 208;
    m_startOffset = 0;
    m_eof = false;
    return 0;
}

void PacketReader::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_fill = m_cursor = 0;
}

int PacketReader::ReadHead(const uint8_t** data) {
    if (::lseek(m_fd, 0, SEEK_SET) < 0) return kErrRead;
    const ssize_t n = ReadFull(m_fd, m_buffer.data(), kBufferSize);
    if (n < 0) return kErrRead;
    // The file position now stands behind the head bytes, so a Rewind is needed before NextPacket
    // can begin at the start offset.
    m_fill = m_cursor = 0;  // the head read is not a packet position
    m_eof = false;
    *data = m_buffer.data();
    return int(n);
}

int PacketReader::Refill() {
    // Keep the tail of a unit that straddles the refill boundary.
    const size_t rest = m_fill - m_cursor;
    if (rest > 0) std::memmove(m_buffer.data(), m_buffer.data() + m_cursor, rest);
    m_fill = rest;
    m_cursor = 0;
    size_t want = size_t(m_packetSize) * 256;
    // At 188 bytes a refill asks for 48,128 bytes; at 208 it asks for the full 53,248, so a kept
    // tail has to shrink the request to stay inside the buffer.
    if (want > kBufferSize - rest) want = kBufferSize - rest;
    const ssize_t n = ReadFull(m_fd, m_buffer.data() + rest, want);
    if (n < 0) return kErrRead;
    // ReadFull comes back short just at the end of the file, which lets NextPacket stop without
    // another read.
    if (size_t(n) < want) m_eof = true;
    m_fill += size_t(n);
    return 0;
}

int PacketReader::NextPacket(const uint8_t** unit) {
    if (m_fd < 0) return kErrRead;
    if (m_fill - m_cursor < m_packetSize) {
        if (m_eof) return 0;
        if (Refill() < 0) return kErrRead;
        // An incomplete unit at the end of the file is dropped and reported as the end.
        if (m_fill - m_cursor < m_packetSize) return 0;
    }
    *unit = m_buffer.data() + m_cursor;
    m_cursor += m_packetSize;
    return 1;
}

int PacketReader::ReadPacket(uint8_t* dest) {
    const uint8_t* unit = nullptr;
    const int r = NextPacket(&unit);
    if (r == 1) std::memcpy(dest, unit, m_packetSize);
    return r;
}

int PacketReader::Rewind() {
    if (m_fd < 0 || ::lseek(m_fd, m_startOffset, SEEK_SET) < 0) return kErrRead;
    m_fill = m_cursor = 0;
    m_eof = false;
    return 0;
}

int64_t PacketReader::ReadAt(int64_t offset, uint8_t* dest, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, dest + done, count - done, offset + int64_t(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return kErrRead;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return int64_t(done);
}

}  // namespace orbitrax::analysis
