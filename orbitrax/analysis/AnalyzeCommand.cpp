#include "orbitrax/analysis/AnalyzeCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "orbitrax/analysis/CStreamAnalysis.h"
#include "orbitrax/analysis/StreamDescription.h"
#include "orbitrax/analysis/TypeNames.h"

namespace orbitrax::analysis {

namespace {

constexpr const char* kUsage =
    "usage: orbitrax --analyze FILE [--standard MPEG2|DVB|ARIB|ATSC] [--numeric dec|hex|oct] [--json]\n";

struct Options {
    std::string path;
    ts::StreamType standard = ts::StreamType::Arib;
    NumericFormat numeric = NumericFormat::Hex;
    bool json = false;
};

// Result texts of the instrument for the codes the analysis can give.
const char* ResultText(int code) {
    switch (code) {
        case kErrOpen:
            return "File not Open.";
        case kErrRead:
            return "File read error";
        case kErrNoPacketSize:
            return "File pointer seek error.";
        default:
            return "File not open";
    }
}

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The words of the options, in any order and any case: "--standard dvb", "--numeric=HEX", "--json".
bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& problem) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--analyze") continue;
        if (a == "--json") {
            o.json = true;
            continue;
        }
        const size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        if (name == "--standard" || name == "--numeric") {
            std::string v;
            if (eq != std::string::npos) {
                v = a.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                v = args[++i];
            } else {
                return problem = name + " needs a value", false;
            }
            if (name == "--standard") {
                bool known = false;
                for (int s = 0; s < ts::kStreamTypeCount && !known; ++s) {
                    const auto type = static_cast<ts::StreamType>(s);
                    if (ts::IsStandard(type) && SameWord(v, ts::StreamTypeName(type)))
                        o.standard = type, known = true;
                }
                if (!known) return problem = "unknown standard: " + v, false;
            } else if (SameWord(v, "dec")) {
                o.numeric = NumericFormat::Decimal;
            } else if (SameWord(v, "hex")) {
                o.numeric = NumericFormat::Hex;
            } else if (SameWord(v, "oct")) {
                o.numeric = NumericFormat::Octal;
            } else {
                return problem = "unknown number format: " + v, false;
            }
        } else if (!a.empty() && a[0] == '-') {
            return problem = "unknown option: " + a, false;
        } else if (o.path.empty()) {
            o.path = a;
        } else {
            return problem = "more than one file: " + a, false;
        }
    }
    if (o.path.empty()) return problem = "no file given", false;
    return true;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string RateText(double rate) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", rate);
    return buf;
}

void PrintText(const CStreamAnalysis& a, const StreamDescription& d, std::ostream& out) {
    const AnalysisSummary& s = a.Summary();
    out << "Format: " << ts::StreamTypeLabel(s.format) << "\n"
        << "Packet size: " << s.packetSize << "\n"
        << "Start offset: " << s.startOffset << "\n"
        << "Rate: " << (s.rate < 0 ? std::string("-1") : RateText(s.rate) + " Mbit/s") << "\n"
        << "Packets: " << s.packetCount << "\n\n"
        << RenderDescription(d);
}

void PrintJson(const CStreamAnalysis& a, const StreamDescription& d, NumericFormat numeric,
               std::ostream& out) {
    const AnalysisSummary& s = a.Summary();
    out << "{\n  \"summary\": {\"format\": " << JsonString(ts::StreamTypeLabel(s.format))
        << ", \"packetSize\": " << s.packetSize << ", \"startOffset\": " << s.startOffset
        << ", \"rate\": " << RateText(s.rate) << ", \"packetCount\": " << s.packetCount
        << "},\n  \"root\": " << JsonString(d.rootText) << ",\n  \"entries\": [";
    const auto& entries = a.Tables().Entries();
    const bool pcrPlain = s.format == ts::StreamType::PartialTs;
    for (size_t i = 1; i < entries.size(); ++i) {
        const StreamEntry& e = entries[i];
        out << (i > 1 ? "," : "") << "\n    {\"index\": " << i
            << ", \"typeName\": " << JsonString(TypeName(e.type)) << ", \"type\": " << e.type
            << ", \"pid\": " << e.pid << ", \"tableId\": " << unsigned(e.tableId)
            << ", \"programNumber\": " << e.id << ", \"version\": " << unsigned(e.version)
            << ", \"packets\": " << e.packets << ", \"sections\": " << e.sections
            << ", \"scrambling\": " << e.scrambling << ", \"parent\": " << e.parent
            << ", \"icon\": " << EntryIcon(e, pcrPlain)
            << ", \"label\": " << JsonString(EntryLabel(e, a.Tables(), numeric)) << "}";
    }
    out << (entries.size() > 1 ? "\n  ]\n}\n" : "]\n}\n");
}

}  // namespace

int RunAnalyzeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    std::string problem;
    if (!ParseArgs(args, o, problem)) {
        err << problem << "\n" << kUsage;
        return 2;
    }
    struct stat st {};
    if (::stat(o.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        err << ResultText(kErrOpen) << " : \"" << o.path << "\"\n";
        return 1;
    }
    CStreamAnalysis analysis;
    const int r = analysis.AnalyzeFile(o.path, int64_t(st.st_size), o.standard);
    if (r < 0) {
        err << ResultText(r) << " : \"" << o.path << "\"\n";
        return 1;
    }
    DescribeOptions d;
    d.numeric = o.numeric;
    const StreamDescription description = DescribeStream(analysis, o.path, int64_t(st.st_size), d);
    if (o.json)
        PrintJson(analysis, description, o.numeric, out);
    else
        PrintText(analysis, description, out);
    analysis.EndAnalysis();
    return 0;
}

}  // namespace orbitrax::analysis
