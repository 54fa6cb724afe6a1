#pragma once
// The live input's analysis: the discovery and classification passes of CTableAnalysis driven by packet
// units as they arrive (the record monitor), instead of by a file.

#include <cstdint>
#include <span>

#include "orbitrax/analysis/CTableAnalysis.h"
#include "ts/StreamType.h"

namespace orbitrax::analysis {

constexpr int kLiveDiscoveryMinimum = 2000;  // packets before discovery may stop early

class CLiveAnalysis {
public:
    enum class Phase { Discovery, Classification, Lost };

    explicit CLiveAnalysis(CTableAnalysis& tables) : m_tables(tables) {}

    void Begin(ts::StreamType standard, int iipPid = -1);
    // One packet unit (its first 188 bytes are read). A PAT version change begins the analysis again;
    // more than 3 units in a row without a sync byte (or shorter than a packet) give up the pass
    // (Phase::Lost, Begin again).
    Phase Feed(std::span<const uint8_t> unit);
    Phase CurrentPhase() const { return m_phase; }
    int Restarts() const { return m_restarts; }

private:
    CTableAnalysis& m_tables;
    Phase m_phase = Phase::Discovery;
    ts::StreamType m_standard = ts::StreamType::Mpeg2;
    int m_iipPid = -1;
    int64_t m_index = 0;
    int m_noSync = 0;
    int m_restarts = 0;
};

}  // namespace orbitrax::analysis
