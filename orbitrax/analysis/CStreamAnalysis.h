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

// Runs both table passes over the reader from its start offset: discovery until more than
// minimumPackets were read and it is complete (or 60,001 packets, or the end), then classification
// of at most 60,001 packets. 0, or kErrRead.
int RunTablePasses(PacketReader& reader, CTableAnalysis& tables, int minimumPackets = kDiscoveryMinimum);

// The stream's rate in Mbit/s after the table passes: summed over the continuous PCR runs of the
// first program (in PAT order) with two PCR samples, over the packets the passes read. Falls back to
// the first-to-last span when the PCRs form no run; -1 when not measurable.
double PcrRunRateOf(PacketReader& reader, const CTableAnalysis& tables);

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

}  // namespace orbitrax::analysis
