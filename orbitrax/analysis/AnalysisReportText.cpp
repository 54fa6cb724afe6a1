// The readable form of the report: summary, programmes with their services, the instrument's tree, a
// line for each kind of unusual packet that appears, and with --full the per-PID figures. Sizes and
// figures are decimal; the tree's numbers follow --numeric as the instrument shows them.

#include <cstdio>
#include <functional>

#include "orbitrax/analysis/AnalysisReport.h"
#include "orbitrax/analysis/TypeNames.h"

namespace orbitrax::analysis {

namespace {

// Output beyond 511 characters is cut off. The arguments go through C varargs, so strings must be
// passed as c_str() and each type must fit its conversion.
std::string Printf(const char* format, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// 1234567 -> "1,234,567"
std::string Grouped(uint64_t v) {
    // A comma goes in where the number of digits left is a multiple of three: for 1234567 that is
    // at i = 1 (six left) and i = 4 (three left). The test on i prevents a leading comma for
    // lengths such as 3 or 6.
    std::string digits = std::to_string(v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Decimal units (1 MB = 1,000,000 bytes), as disk and link sizes are quoted.
std::string DecimalSize(uint64_t bytes) {
    // 999 gives "999 bytes" and 1500 gives "1,500 bytes (1.50 kB)". The limit on u keeps the index
    // inside the array, so larger sizes stay in TB, as in 5000.00 TB.
    const char* units[] = {"bytes", "kB", "MB", "GB", "TB"};
    double v = double(bytes);
    int u = 0;
    while (v >= 1000 && u < 4) v /= 1000, ++u;
    return u == 0 ? Grouped(bytes) + " bytes" : Printf("%s bytes (%.2f %s)", Grouped(bytes).c_str(), v, units[u]);
}

// The kind is also the label prefix that TreeHas searches for, so it must match the start of the
// tree's labels exactly.
struct Explanation {
    const char* kind;
    const char* text;
};
// What the tree's kinds of unusual packets mean, said once where they appear.
constexpr Explanation kExplanations[] = {
    {"GHOST", "GHOST: packets on a PID, or with a table id, that no table of the stream announces for it"},
    {"ADFERR", "ADFERR: packets whose adaptation_field_control is 00 or whose adaptation field overruns the packet"},
    {"GARBAGE", "GARBAGE: section packets that do not continue their section (continuity counter out of step)"},
};

// Searching backwards from position 0 can only match at the start, which makes this a prefix test:
// a label that merely contains the kind further on does not count. Children are searched too, at
// any depth.
bool TreeHas(const std::vector<DescriptionItem>& items, const std::string& kind) {
    for (const DescriptionItem& i : items) {
        if (i.label.rfind(kind, 0) == 0 || TreeHas(i.children, kind)) return true;
    }
    return false;
}

std::string Optional(const std::optional<double>& v, const char* format) {
    return v ? Printf(format, *v) : std::string("-");
}

}  // namespace

// The numeric format affects only the PID column of the whole-file table; the tree is rendered
// from labels that are already in the report.
void WriteText(const AnalysisReport& r, NumericFormat numeric, std::ostream& out) {
    out << "File: " << r.path << ", " << DecimalSize(r.sizeBytes) << "\n";
    out << "Standard: " << ts::StreamTypeName(r.standard)
        << (r.standardGiven ? "\n" : " (the default; --standard MPEG2|DVB|ARIB|ATSC chooses another)\n");
    // The return is needed as well as the message: for this format BuildReport leaves packet size
    // and start offset empty, and both are dereferenced below without a test.
    if (r.format == ts::StreamType::NonTs) {
        out << "Format: NON TS (no run of 188-, 192-, 204- or 208-byte packets found: not a transport stream; "
               "played as raw data)\n";
        if (r.fullRequested) out << "Whole file: not checked (no packets)\n";
        return;
    }
    out << "Format: " << ts::StreamTypeLabel(r.format) << "\n";
    if (r.tsId) out << "TS id: " << *r.tsId << "\n";
    out << "Packet size: " << *r.packetSize << " bytes\n";
    out << "Start offset: " << *r.startOffset << " bytes\n";
    // Converts bit/s back to Mbit/s, so 32500000 prints as 32.500000 Mbit/s.
    out << "Rate: " << (r.rateBps ? Printf("%.6f Mbit/s", *r.rateBps / 1e6) : std::string("not measured (no PCR run)"))
        << "\n";
    out << "Packets: " << Grouped(r.packets) << "\n";
    if (r.Sampled())
        out << "Analysed: the first " << Grouped(r.analysedPackets) << " packets of " << Grouped(r.packets)
            << " (a sample; the counts below are of that part)\n";
    else
        out << "Analysed: all " << Grouped(r.analysedPackets) << " packets\n";

    if (!r.programs.empty()) {
        out << "\nPrograms:\n";
        for (const ReportProgram& p : r.programs) {
            out << "  " << p.number;
            if (p.serviceName) out << " \"" << *p.serviceName << "\"";
            if (p.providerName) out << " (" << *p.providerName << ")";
            out << ": PMT PID " << p.pmtPid << ", PCR PID "
                << (p.pcrPid ? std::to_string(*p.pcrPid) : std::string("none")) << "\n";
            // The stream type goes through Printf because a uint8_t sent straight to the stream
            // would print as a character.
            for (const ReportStream& s : p.streams)
                out << "    PID " << s.pid << ": stream_type 0x" << Printf("%02X", s.streamType) << " "
                    << s.codec.value_or("(unknown)") << ", " << Grouped(uint64_t(s.packets)) << " packets\n";
        }
    }

    out << "\n" << (r.Sampled() ? "Tree (packet counts of the analysed part):\n" : "Tree:\n")
        << RenderDescription(r.tree);
    // Puts one blank line before the first explanation that applies, and none at all if no kind
    // occurs in the tree.
    bool first = true;
    for (const Explanation& e : kExplanations) {
        if (!TreeHas(r.tree.items, e.kind)) continue;
        out << (first ? "\n" : "") << e.text << "\n";
        first = false;
    }

    if (r.full) {
        const FullResult& f = *r.full;
        // The rate is scaled inside a new optional so that a missing one still reaches Optional
        // and prints as "-".
        out << "\nWhole file: " << Grouped(f.packets) << " packets, " << DecimalSize(f.bytes) << ", rate "
            << Optional(f.rateBps ? std::optional<double>(*f.rateBps / 1e6) : std::nullopt, "%.6f Mbit/s");
        if (f.syncLosses) out << ", " << Grouped(f.syncLosses) << " packets without sync byte";
        out << "\n";
        out << "   PID     packets    bitrate (bit/s)  CC err  TEI  scrambled   PCR acc max/rms (ns)  PCR int max (ms)\n";
        for (const FullPidResult& p : f.pids) {
            // Blank means that the PID carries no PCR; a "-" means that it has PCRs but no value
            // for that figure.
            std::string pcr = p.pcrCount ? Optional(p.pcrAccuracyMaxNs, "%.0f") + "/" + Optional(p.pcrAccuracyRmsNs, "%.0f")
                                         : std::string("");
            // Both forms are six characters wide for a 13-bit PID, "   256" or "0x0100", which
            // keeps the columns aligned.
            const std::string pid = numeric == NumericFormat::Decimal ? Printf("%6u", unsigned(p.pid))
                                                                      : Printf("0x%04X", unsigned(p.pid));
            // The widths follow the heading line above, so change the two together. The temporary
            // strings behind the c_str() calls live until the end of this statement, long enough
            // for Printf to copy their text.
            out << pid << Printf(" %11s %18s %7s %4s %10s %22s %17s\n", Grouped(p.packets).c_str(),
                                 Optional(p.bitrateBps, "%.0f").c_str(), Grouped(p.continuityErrors).c_str(),
                                 Grouped(p.transportErrors).c_str(), Grouped(p.scrambledPackets).c_str(),
                                 pcr.c_str(), p.pcrCount ? Optional(p.pcrIntervalMaxMs, "%.1f").c_str() : "");
        }
        out << "(PCR accuracy: limit +-500 ns; PCR interval: limit 40 ms)\n";
    }
}

}  // namespace orbitrax::analysis
