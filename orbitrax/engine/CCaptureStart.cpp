#include "orbitrax/engine/CCaptureStart.h"

#include <algorithm>

namespace orbitrax {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr int kSyncRun = 5;                // packet starts after the first one
constexpr std::size_t kStmccRecord = 188;  // the record's first byte follows the TS packet
constexpr uint8_t kSuperFrameMark = 0x01;
constexpr std::size_t kStmccRecordBytes = 8;
// A stream that has stopped marking super-frames is taken up at a packet start after this many periods.
constexpr uint64_t kSearchPeriods = 3;

std::size_t FindRun(const uint8_t* data, std::size_t size, uint32_t packetSize) {
    for (std::size_t i = 0; i + std::size_t{kSyncRun} * packetSize < size; ++i) {
        if (data[i] != 0x47) continue;
        bool run = true;
        for (int k = 1; k <= kSyncRun && run; ++k) run = data[i + k * std::size_t{packetSize}] == 0x47;
        if (run) return i;
    }
    return kNone;
}

}  // namespace

std::size_t FindPacketStart(const uint8_t* data, std::size_t size, uint32_t packetSize) {
    if (packetSize == 0) return 0;
    const std::size_t at = FindRun(data, size, packetSize);
    return at == kNone ? 0 : at;
}

CCaptureStart::CCaptureStart(uint32_t packetSize, uint32_t superFrameUnits, SuperFrame rule)
    : m_packetSize(packetSize),
      m_superFrameBytes(
          packetSize >= kStmccRecord + kStmccRecordBytes ? uint64_t{superFrameUnits} * packetSize : 0),
      m_rule(rule) {}

std::size_t CCaptureStart::PacketCut(const uint8_t* piece, std::size_t size) {
    m_found = true;
    return FindPacketStart(piece, size, m_packetSize);
}

std::size_t CCaptureStart::Cut(const uint8_t* piece, std::size_t size) {
    if (m_found) return 0;
    if (m_superFrameBytes == 0) return PacketCut(piece, size);
    const uint64_t end = m_base + size;
    if (!m_grid) {
        // A run of packet starts may begin in the piece before: its last bytes are kept for the search.
        m_carry.insert(m_carry.end(), piece, piece + size);
        const std::size_t at = FindRun(m_carry.data(), m_carry.size(), m_packetSize);
        if (at != kNone) {
            m_grid = true;
            m_nextUnit = end - m_carry.size() + at;
            while (m_nextUnit + kStmccRecord < m_base) m_nextUnit += m_packetSize;
            m_carry = {};
        } else {
            const std::size_t keep =
                std::min<std::size_t>(m_carry.size(), std::size_t{kSyncRun} * m_packetSize);
            m_carry.erase(m_carry.begin(), m_carry.end() - static_cast<std::ptrdiff_t>(keep));
        }
    }
    while (m_grid && !m_haveStart && m_nextUnit + kStmccRecord < end) {
        if (piece[m_nextUnit + kStmccRecord - m_base] & kSuperFrameMark) {
            // A marked unit that began in an earlier piece is gone already: its successor is taken.
            const bool whole = m_nextUnit >= m_base;
            m_start = m_rule == SuperFrame::FirstMark && whole ? m_nextUnit : m_nextUnit + m_superFrameBytes;
            m_haveStart = true;
        }
        m_nextUnit += m_packetSize;
    }
    if (m_haveStart && m_start < end) {
        m_found = true;
        return static_cast<std::size_t>(m_start - m_base);
    }
    if (!m_haveStart && m_base >= kSearchPeriods * m_superFrameBytes) return PacketCut(piece, size);
    m_base = end;
    return size;
}

}  // namespace orbitrax
