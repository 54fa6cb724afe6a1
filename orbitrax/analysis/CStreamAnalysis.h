#pragma once
// Analysis of a data file: the probe, the two table passes where the format has tables, the nominal
// rate and the TMCC decoding. One instance holds the results the document, dialogs and play engine read.

#include <cstdint>
#include <span>
#include <string>

#include "orbitrax/analysis/AnalysisTypes.h"
#include "orbitrax/analysis/CTableAnalysis.h"
#include "orbitrax/analysis/PacketReader.h"

namespace orbitrax::analysis {

constexpr double kMtmccRate = 56.61;
constexpr double kStmccSlotRate = 1.179375;  // 56.61 / 48
constexpr int kDiscoveryMinimum = 20000;     // packets before discovery may stop early
constexpr int kLiveDiscoveryMinimum = 2000;

// Runs both table passes over the reader from its start offset: discovery until more than
// minimumPackets were read and it is complete (or 60,001 packets, or the end), then classification
// of at most 60,001 packets. 0, or kErrRead.
int RunTablePasses(PacketReader& reader, CTableAnalysis& tables, int minimumPackets = kDiscoveryMinimum);

class CStreamAnalysis {
public:
    // 1 on success (a file without packet structure is a success: NON TS), kErrOpen, kErrRead.
    // standard is m_standard (0..3); the ISDB checks run only under ARIB. On failure nothing changes.
    int AnalyzeFile(const std::string& path, int64_t fileLength, ts::StreamType standard);

    const AnalysisSummary& Summary() const { return m_summary; }
    const IsdbtInfo& Isdbt() const { return m_isdbt; }
    const TmccSummary& Tmcc() const { return m_tmcc; }
    const CTableAnalysis& Tables() const { return m_tables; }
    CTableAnalysis& Tables() { return m_tables; }
    uint32_t StmccPeriod() const { return m_stmccPeriod; }
    // The exact ISDB-T rate as n/m of 27 Mbit/s (0/0 for other formats).
    uint32_t RateNumerator() const { return m_rateNum; }
    uint32_t RateDenominator() const { return m_rateDen; }
    // Frees the tables once the description and the PCR-PID table have been built.
    void EndAnalysis() { m_tables.EndAnalysis(); }

private:
    int DecodeMtmcc(PacketReader& reader, const AnalysisSummary& s, TmccSummary& tmcc);
    int DecodeStmcc(PacketReader& reader, const AnalysisSummary& s, TmccSummary& tmcc);

    AnalysisSummary m_summary;
    IsdbtInfo m_isdbt;
    TmccSummary m_tmcc;
    CTableAnalysis m_tables;
    uint32_t m_stmccPeriod = 0;
    uint32_t m_rateNum = 0;
    uint32_t m_rateDen = 0;
};

// The live input: the same passes driven by packets as they arrive (record monitor).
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
