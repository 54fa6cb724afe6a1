/*
 * Serves packet units from a file through one fixed buffer, where m_cursor to m_fill are the bytes
 * not yet handed out. NextPacket refills when less than a unit is left, and ReadPacket copies its
 * result. After ReadHead or a new start offset, Rewind must come before reading packets.
 */
#include "orbitrax/analysis/PacketReader.h"

#include <cstring>

namespace orbitrax::analysis {

PacketReader::PacketReader() : m_buffer(kBufferSize) {}

PacketReader::~PacketReader() { Close(); }

int PacketReader::Open(const std::string& path) {
    Close();
    if (m_file.Open(path) < 0) return kErrOpen;
    m_fill = m_cursor = 0;
    // Provisional until SetPacketSize is called.
    m_packetSize = 208;
    m_startOffset = 0;
    m_eof = false;
    return 0;
}

void PacketReader::Close() {
    m_file.Close();
    m_fill = m_cursor = 0;
}

int PacketReader::ReadHead(const uint8_t** data) {
    if (!m_file.Seek(0)) return kErrRead;
    const int64_t n = m_file.Read(m_buffer.data(), kBufferSize);
    if (n < 0) return kErrRead;
    // The file position stays behind the head, so without Rewind the next unit would start there.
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
    // Keeps rest plus the new bytes within the buffer.
    if (want > kBufferSize - rest) want = kBufferSize - rest;
    const int64_t n = m_file.Read(m_buffer.data() + rest, want);
    if (n < 0) return kErrRead;
    // A short read is taken as the end of the file.
    if (size_t(n) < want) m_eof = true;
    m_fill += size_t(n);
    return 0;
}

int PacketReader::NextPacket(const uint8_t** unit) {
    if (!m_file.IsOpen()) return kErrRead;
    if (m_fill - m_cursor < m_packetSize) {
        if (m_eof) return 0;
        if (Refill() < 0) return kErrRead;
        // An incomplete last unit is dropped and reported as the end.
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
    if (m_startOffset < 0 || !m_file.Seek(static_cast<uint64_t>(m_startOffset))) return kErrRead;
    m_fill = m_cursor = 0;
    m_eof = false;
    return 0;
}

int64_t PacketReader::ReadAt(int64_t offset, uint8_t* dest, size_t count) {
    if (offset < 0) return kErrRead;
    const int64_t n = m_file.ReadAt(static_cast<uint64_t>(offset), dest, count);
    return n < 0 ? kErrRead : n;
}

}  // namespace orbitrax::analysis
