/*
 * Feeds arriving units to the discovery pass and then to the classification pass of a shared
 * CTableAnalysis, with Begin required before the first unit.
 */
#include "orbitrax/analysis/CLiveAnalysis.h"

namespace orbitrax::analysis {

void CLiveAnalysis::Begin(ts::StreamType standard, int iipPid) {
    m_standard = standard;
    m_iipPid = iipPid;
    m_tables.BeginAnalysis(standard, iipPid);
    m_phase = Phase::Discovery;
    m_index = 0;
    m_noSync = 0;
}

CLiveAnalysis::Phase CLiveAnalysis::Feed(std::span<const uint8_t> unit) {
    if (m_phase == Phase::Lost) return m_phase;
    if (unit.size() < ts::kPacketSize || unit[0] != ts::kSyncByte) {
        // Bad units get no index, and a good one clears the count.
        if (++m_noSync > 3) m_phase = Phase::Lost;
        return m_phase;
    }
    m_noSync = 0;
    if (m_phase == Phase::Discovery) {
        m_tables.DiscoverPacket(unit, m_index++);
        if ((m_index > kLiveDiscoveryMinimum && m_tables.DiscoveryComplete()) ||
            m_index >= CTableAnalysis::kPassPackets) {
            m_tables.DropPendingSections();
            m_phase = Phase::Classification;
        }
        return m_phase;
    }
    m_tables.ClassifyPacket(unit, m_index++);
    // The unit that triggers the restart is not fed again; discovery starts with the next one, at
    // index 0.
    if (m_tables.RestartRequested()) {
        ++m_restarts;
        Begin(m_standard, m_iipPid);
    }
    return m_phase;
}

}  // namespace orbitrax::analysis
