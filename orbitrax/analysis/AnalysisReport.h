#pragma once
// What `orbitrax --analyze` reports, as one model that the text and the JSON writers both show: the
// transport stream, its programmes with their services and streams, the other tables, what part of the
// file was analysed, the instrument's tree, and with --full the whole-file figures. Absent values are
// empty optionals (null in JSON), never the analysis's 255 or -1.

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "orbitrax/analysis/CFullAnalysis.h"
#include "orbitrax/analysis/CStreamAnalysis.h"
#include "orbitrax/analysis/ServiceNames.h"
#include "orbitrax/analysis/StreamDescription.h"

namespace orbitrax::analysis {

constexpr int kReportSchema = 1;

struct ReportStream {
    uint16_t pid = 0;
    uint8_t streamType = 0;
    std::optional<std::string> codec;
    int64_t packets = 0;  // in the analysed part
    std::vector<uint16_t> caPids;
};

struct ReportProgram {
    uint16_t number = 0;
    uint16_t pmtPid = 0;
    std::optional<uint16_t> pcrPid;
    std::optional<std::string> serviceName, providerName;
    std::vector<uint16_t> caPids;
    std::vector<ReportStream> streams;
};

struct ReportTable {
    std::string name;
    uint16_t pid = 0;
    std::optional<uint8_t> tableId, version;
    std::optional<uint16_t> programNumber;  // PMT
    int64_t packets = 0, sections = 0;      // in the analysed part
    bool consistent = true;
};

// Packets that belong to no table or stream: GHOST, ADFERR, GARBAGE, NULL.
struct ReportOther {
    std::string kind;
    uint16_t pid = 0;
    int64_t packets = 0;
};

struct ReportTmccTs {
    uint16_t tsId = 0;
    uint16_t slots = 0;
    std::vector<std::pair<std::string, uint16_t>> modulations;  // name (without "/"), slots
};

struct AnalysisReport {
    std::string path;  // "-" for standard input
    uint64_t sizeBytes = 0;
    ts::StreamType standard = ts::StreamType::Arib;
    bool standardGiven = false;

    ts::StreamType format = ts::StreamType::Mpeg2;
    std::optional<int> tsId;
    std::optional<uint16_t> packetSize;
    std::optional<int64_t> startOffset;
    std::optional<double> rateBps;
    uint64_t packets = 0;          // whole units in the file
    uint64_t analysedPackets = 0;  // the units the analysis read (from the start)

    std::vector<ReportProgram> programs;
    std::vector<ReportTable> tables;
    std::vector<ReportOther> others;
    std::vector<ReportTmccTs> tmcc;  // M-TMCC, S-TMCC
    std::optional<IsdbtInfo> isdbt;
    StreamDescription tree;
    bool fullRequested = false;
    std::optional<FullResult> full;  // --full on a stream with packets

    bool Sampled() const { return analysedPackets < packets; }
};

// Codec name of a PMT stream_type (ISO/IEC 13818-1 table 2-34 and the registered private types in use),
// as ffprobe names it, or nullopt for a type without a common name.
std::optional<std::string> CodecName(uint8_t streamType);

// Builds the report of an analysed file whose tables have not been freed yet.
AnalysisReport BuildReport(const CStreamAnalysis& analysis, const StreamDescription& tree,
                           const std::map<uint16_t, ServiceName>& names);

void WriteJson(const AnalysisReport& report, std::ostream& out);
void WriteText(const AnalysisReport& report, NumericFormat numeric, std::ostream& out);

}  // namespace orbitrax::analysis
