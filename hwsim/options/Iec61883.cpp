#include "hwsim/options/Iec61883.h"

#include <algorithm>

namespace hwsim::ieee1394 {

namespace {
constexpr uint32_t kDbs = 6, kFn = 3;

void PutQuadlet(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
uint32_t GetQuadlet(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
}  // namespace

std::vector<uint8_t> CipPacket(int sourceId, uint8_t& dbc, const uint8_t* sourcePackets, std::size_t count) {
    std::vector<uint8_t> out;
    out.reserve(kCipHeader + count * kSourcePacket);
    PutQuadlet(
        out, (static_cast<uint32_t>(sourceId & 0x3F) << 24) | (kDbs << 16) | (kFn << 14) | (1u << 10) | dbc);
    PutQuadlet(out, (2u << 30) | (kFmtMpeg2Ts << 24));
    out.insert(out.end(), sourcePackets, sourcePackets + count * kSourcePacket);
    dbc = static_cast<uint8_t>(dbc + count * kBlocksPerSourcePacket);
    return out;
}

bool CipListener::Take(const uint8_t* payload, std::size_t size, std::vector<uint8_t>& out) {
    ++m_packets;
    if (size < kCipHeader || (size - kCipHeader) % kSourcePacket != 0) {
        ++m_refused;
        return false;
    }
    const uint32_t q0 = GetQuadlet(payload), q1 = GetQuadlet(payload + 4);
    const bool header = (q0 >> 30) == 0 && ((q0 >> 16) & 0xFF) == kDbs && ((q0 >> 14) & 3) == kFn &&
                        ((q0 >> 10) & 1) == 1 && (q1 >> 30) == 2 && ((q1 >> 24) & 0x3F) == kFmtMpeg2Ts;
    if (!header) {
        ++m_refused;
        return false;
    }
    const auto dbc = static_cast<uint8_t>(q0 & 0xFF);
    if (m_started && dbc != m_nextDbc) ++m_gaps;
    const std::size_t count = (size - kCipHeader) / kSourcePacket;
    m_started = true;
    m_nextDbc = static_cast<uint8_t>(dbc + count * kBlocksPerSourcePacket);
    m_sourcePackets += count;
    out.insert(out.end(), payload + kCipHeader, payload + size);
    return true;
}

void UnitCutter::SetUnit(std::size_t unit) {
    if (unit != m_unit) m_partial.clear();
    m_unit = unit;
}

void UnitCutter::Feed(const uint8_t* data, std::size_t size, std::vector<uint8_t>& units) {
    m_partial.insert(m_partial.end(), data, data + size);
    const std::size_t sync = m_unit == kSourcePacket ? 4 : 0;
    std::size_t at = 0;
    while (m_partial.size() - at >= m_unit) {
        if (m_partial[at + sync] != 0x47) {
            ++at;
            continue;
        }
        units.insert(units.end(), m_partial.begin() + static_cast<std::ptrdiff_t>(at),
                     m_partial.begin() + static_cast<std::ptrdiff_t>(at + m_unit));
        at += m_unit;
    }
    m_partial.erase(m_partial.begin(), m_partial.begin() + static_cast<std::ptrdiff_t>(at));
}

std::array<uint8_t, 4> SourcePacketHeader(uint32_t cycleTime) {
    const uint32_t ts = cycleTime & 0x1FFFFFF;
    return {static_cast<uint8_t>(ts >> 24), static_cast<uint8_t>(ts >> 16), static_cast<uint8_t>(ts >> 8),
            static_cast<uint8_t>(ts)};
}

}  // namespace hwsim::ieee1394
