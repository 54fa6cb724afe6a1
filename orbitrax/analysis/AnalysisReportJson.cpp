// The JSON form of the report (schema 1, described key by key in the README).

#include <cstdio>

#include "orbitrax/analysis/AnalysisReport.h"
#include "orbitrax/analysis/TypeNames.h"

namespace orbitrax::analysis {

namespace {

// The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 names, pass through
// unchanged; as signed chars they would be negative and take the control character branch.
std::string Quote(const std::string& s) {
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

// Fixed notation with three decimals, so large rates appear without an exponent: 32500000 is
// written as 32500000.000.
std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// A small writer that keeps the commas and the indentation: objects and arrays nest, keys in order.
class Json {
public:
    // Keeps only a reference, so the stream must outlive the writer.
    explicit Json(std::ostream& out) : m_out(out) {}

    // The key is written before the new level is pushed, because the comma and indentation in
    // front of it belong to the enclosing level. Each Open needs its own Close with the matching
    // bracket; nothing here checks the pairing.
    void Open(const char* key, char bracket) {
        Key(key);
        m_out << bracket;
        m_first.push_back(true);
    }
    // The level is popped before the line break, which puts the closing bracket at the parent's
    // indentation. An empty container gets no line break and appears as [] or {}.
    void Close(char bracket) {
        const bool empty = m_first.back();
        m_first.pop_back();
        if (!empty) Newline();
        m_out << bracket;
    }
    // Writes the value as it is, so it must already be valid JSON; text has to go through Str to
    // be quoted. The other value methods all end here.
    void Raw(const char* key, const std::string& value) {
        Key(key);
        m_out << value;
    }
    void Str(const char* key, const std::string& v) { Raw(key, Quote(v)); }
    void Int(const char* key, long long v) { Raw(key, std::to_string(v)); }
    void Bool(const char* key, bool v) { Raw(key, v ? "true" : "false"); }
    // An empty optional still writes its key, with null, so readers find the same keys whether or
    // not a value is known. Types other than strings and floating point go through Int, which
    // makes a uint8_t a number and not a character.
    template <class T>
    void Opt(const char* key, const std::optional<T>& v) {
        if (!v) return Raw(key, "null");
        if constexpr (std::is_same_v<T, std::string>) Str(key, *v);
        else if constexpr (std::is_floating_point_v<T>) Raw(key, Number(*v));
        else Int(key, (long long)*v);
    }
    // Stays on one line, unlike an array made with Open and Close: two PIDs 256 and 257 give [256,
    // 257], none gives [].
    void IntList(const char* key, const std::vector<uint16_t>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
        Raw(key, s + "]");
    }

private:
    // Two spaces for each open level; at depth 2 a line starts with four.
    void Newline() {
        m_out << '\n' << std::string(2 * m_first.size(), ' ');
    }
    // key == nullptr: an array element.
    void Key(const char* key) {
        // Nothing is open before the outermost value, so that one gets neither comma nor line
        // break. Within a level the flag is true only until its first member, so the comma goes in
        // front of the second and later ones and none trails at the end.
        if (!m_first.empty()) {
            if (!m_first.back()) m_out << ',';
            m_first.back() = false;
            Newline();
        }
        if (key) m_out << Quote(key) << ": ";
    }

    std::ostream& m_out;
    // One flag for each open container, innermost last: true while it has no members. Its size is
    // also the nesting depth used for the indentation.
    std::vector<bool> m_first;
};

// Recurses once for each level of the tree. A leaf still writes an empty children array, so every
// node has the same two keys.
void TreeItem(Json& j, const DescriptionItem& item) {
    j.Open(nullptr, '{');
    j.Str("label", item.label);
    j.Open("children", '[');
    for (const DescriptionItem& c : item.children) TreeItem(j, c);
    j.Close(']');
    j.Close('}');
}

}  // namespace

// Keys come out in the order of the calls, so moving a block moves it in the output too. The
// programs, tables and other_packets arrays are written even when empty, which is what a NON TS
// file gives.
void WriteJson(const AnalysisReport& r, std::ostream& out) {
    Json j(out);
    j.Open(nullptr, '{');
    j.Int("schema", kReportSchema);
    j.Open("file", '{');
    j.Str("path", r.path);
    j.Int("size_bytes", (long long)r.sizeBytes);
    j.Close('}');
    j.Str("standard", ts::StreamTypeName(r.standard));

    j.Open("transport_stream", '{');
    j.Str("format", ts::StreamTypeLabel(r.format));
    j.Opt("ts_id", r.tsId);
    j.Opt("packet_size", r.packetSize);
    j.Opt("start_offset", r.startOffset);
    j.Opt("rate_bps", r.rateBps);
    j.Int("packets", (long long)r.packets);
    j.Int("analysed_packets", (long long)r.analysedPackets);
    j.Bool("sampled", r.Sampled());
    j.Close('}');

    j.Open("programs", '[');
    for (const ReportProgram& p : r.programs) {
        j.Open(nullptr, '{');
        j.Int("program_number", p.number);
        j.Int("pmt_pid", p.pmtPid);
        j.Opt("pcr_pid", p.pcrPid);
        j.Opt("service_name", p.serviceName);
        j.Opt("provider_name", p.providerName);
        j.IntList("ca_pids", p.caPids);
        j.Open("streams", '[');
        for (const ReportStream& s : p.streams) {
            j.Open(nullptr, '{');
            j.Int("pid", s.pid);
            j.Int("stream_type", s.streamType);
            j.Opt("codec", s.codec);
            j.Int("packets", s.packets);
            j.IntList("ca_pids", s.caPids);
            j.Close('}');
        }
        j.Close(']');
        j.Close('}');
    }
    j.Close(']');

    j.Open("tables", '[');
    for (const ReportTable& t : r.tables) {
        j.Open(nullptr, '{');
        j.Str("name", t.name);
        j.Int("pid", t.pid);
        j.Opt("table_id", t.tableId);
        j.Opt("version", t.version);
        // BuildReport sets this for PMT entries only, so other tables show null.
        j.Opt("program_number", t.programNumber);
        j.Int("packets", t.packets);
        j.Int("sections", t.sections);
        j.Bool("consistent", t.consistent);
        j.Close('}');
    }
    j.Close(']');

    j.Open("other_packets", '[');
    for (const ReportOther& o : r.others) {
        j.Open(nullptr, '{');
        j.Str("kind", o.kind);
        j.Int("pid", o.pid);
        j.Int("packets", o.packets);
        j.Close('}');
    }
    j.Close(']');

    // Unlike the arrays above, tmcc is left out altogether when there is nothing in it, and so is
    // isdbt below.
    if (!r.tmcc.empty()) {
        j.Open("tmcc", '[');
        for (const ReportTmccTs& t : r.tmcc) {
            j.Open(nullptr, '{');
            j.Int("ts_id", t.tsId);
            j.Int("slots", t.slots);
            j.Open("modulations", '[');
            for (const auto& [name, slots] : t.modulations) {
                j.Open(nullptr, '{');
                j.Str("modulation", name);
                j.Int("slots", slots);
                j.Close('}');
            }
            j.Close(']');
            j.Close('}');
        }
        j.Close(']');
    }
    if (r.isdbt) {
        const IsdbtInfo& i = *r.isdbt;
        j.Open("isdbt", '{');
        j.Int("iip_pid", i.iipPid);
        j.Int("mode", i.current.mode);
        // The guard interval, like the modulation, coding rate and interleaving of the layers, is
        // written as the numeric code and not translated; the key names say so.
        j.Int("guard_interval_code", i.current.guardInterval);
        j.Bool("partial_reception", i.current.partialReception != 0);
        j.Int("frame_packets", i.frameLength);
        j.Open("layers", '[');
        for (const IsdbtLayer& l : i.current.layers) {
            j.Open(nullptr, '{');
            j.Int("modulation_code", l.modulation);
            j.Int("coding_rate_code", l.codingRate);
            j.Int("interleaving_code", l.interleaving);
            j.Int("segments", l.segments);
            j.Close('}');
        }
        j.Close(']');
        j.Close('}');
    }

    // Three cases: without --full neither key appears; requested but without a result gives a null
    // full and an empty pids; with a result both are filled. A reader can thus tell "not asked
    // for" from "nothing to check".
    if (r.fullRequested && !r.full) {
        j.Raw("full", "null");  // no packets to check
        j.Open("pids", '[');
        j.Close(']');
    } else if (r.full) {
        const FullResult& f = *r.full;
        j.Open("full", '{');
        j.Int("bytes", (long long)f.bytes);
        j.Int("packets", (long long)f.packets);
        j.Int("sync_losses", (long long)f.syncLosses);
        j.Opt("rate_bps", f.rateBps);
        j.Close('}');
        j.Open("pids", '[');
        for (const FullPidResult& p : f.pids) {
            j.Open(nullptr, '{');
            j.Int("pid", p.pid);
            j.Int("packets", (long long)p.packets);
            j.Opt("bitrate_bps", p.bitrateBps);
            j.Int("continuity_errors", (long long)p.continuityErrors);
            j.Int("transport_errors", (long long)p.transportErrors);
            j.Int("scrambled_packets", (long long)p.scrambledPackets);
            j.Int("pcr_count", (long long)p.pcrCount);
            j.Opt("pcr_accuracy_max_ns", p.pcrAccuracyMaxNs);
            j.Opt("pcr_accuracy_rms_ns", p.pcrAccuracyRmsNs);
            j.Opt("pcr_interval_max_ms", p.pcrIntervalMaxMs);
            j.Close('}');
        }
        j.Close(']');
    }

    // The root has its text in a separate field, so it is written here by hand in the same label
    // and children shape that TreeItem gives the nodes below it.
    j.Open("tree", '{');
    j.Str("label", r.tree.rootText);
    j.Open("children", '[');
    for (const DescriptionItem& c : r.tree.items) TreeItem(j, c);
    j.Close(']');
    j.Close('}');
    j.Close('}');
    // The last Close has emptied the level stack; this only ends the final line.
    out << '\n';
}

}  // namespace orbitrax::analysis
