#include "orbitrax/analysis/StreamDescription.h"

#include <algorithm>
#include <cstdio>

#include "orbitrax/analysis/TypeNames.h"

namespace orbitrax::analysis {

namespace {

constexpr int kRootIconTs = 36, kRootIconNonTs = 38, kRootIconIsdbt = 64;
constexpr uint32_t kSuperFrameBytes = 78336;

enum class Suffix { None, TableId, Pat, Pmt, StreamType };

// The range is inclusive at both ends; scrambledIcon replaces icon when an entry's scrambling
// field is not zero.
struct ItemStyle {
    uint16_t first, last;  // type code range
    Suffix suffix;
    int icon;
    int scrambledIcon;
};

// Label suffix and icon by entry type; anything not listed has no suffix and icon 12.
constexpr ItemStyle kStyles[] = {
    {EntryType::PAT, EntryType::PAT, Suffix::Pat, 2, 2},
    {EntryType::CAT, EntryType::CAT, Suffix::TableId, 46, 46},
    {EntryType::PMT, EntryType::PMT, Suffix::Pmt, 4, 4},
    {EntryType::NIT, EntryType::NIT, Suffix::TableId, 24, 24},
    {EntryType::TSDT, EntryType::TSDT, Suffix::TableId, 2, 2},
    {EntryType::VIDEO, EntryType::VIDEO, Suffix::StreamType, 6, 50},
    {EntryType::AUDIO, EntryType::AUDIO, Suffix::StreamType, 8, 52},
    {EntryType::AUDIO_AAC, EntryType::AUDIO_AAC, Suffix::StreamType, 28, 54},
    {EntryType::AUDIO_AC3, EntryType::AUDIO_AC3, Suffix::StreamType, 28, 54},
    {EntryType::DATA, EntryType::DATA, Suffix::StreamType, 14, 56},
    {EntryType::DATA_SECT, EntryType::DATA_SECT, Suffix::StreamType, 48, 58},
    {EntryType::DSM_CC, EntryType::DSM_CC, Suffix::StreamType, 32, 60},
    {EntryType::PCR, EntryType::PCR, Suffix::None, 44, 44},
    {EntryType::ECM_SECT, EntryType::ECM_PES, Suffix::TableId, 16, 16},
    {EntryType::EMM_SECT, EntryType::EMM_PES, Suffix::TableId, 18, 18},
    {EntryType::PRI, EntryType::PRI, Suffix::TableId, 34, 34},
    {EntryType::SDT, EntryType::RST, Suffix::TableId, 2, 2},
    {EntryType::TDT, EntryType::TDT, Suffix::TableId, 30, 30},
    {EntryType::ST, EntryType::ST, Suffix::TableId, 2, 2},
    {EntryType::TOT, EntryType::TOT, Suffix::TableId, 30, 30},
    {EntryType::DIT, EntryType::SIT, Suffix::TableId, 2, 2},
    {EntryType::MGT, EntryType::EETT, Suffix::TableId, 2, 2},
    {EntryType::STT, EntryType::STT, Suffix::TableId, 30, 30},
    {EntryType::PIT, EntryType::PIT, Suffix::TableId, 2, 2},
    {EntryType::LIT, EntryType::DCT, Suffix::TableId, 2, 2},
    {EntryType::DLT, EntryType::DLT, Suffix::TableId, 2, 62},
    {EntryType::SDTT, EntryType::LDT, Suffix::TableId, 2, 2},
    {EntryType::IIP, EntryType::IIP, Suffix::None, 2, 2},
    {EntryType::ADFERR, EntryType::ADFERR, Suffix::None, 20, 20},
    {EntryType::GARBAGE, EntryType::GARBAGE, Suffix::None, 22, 22},
    {EntryType::NULL_PACKET, EntryType::NULL_PACKET, Suffix::None, 26, 26},
};
constexpr ItemStyle kOtherStyle = {0, 0, Suffix::None, 12, 12};

// The first matching row wins, so a new row must not overlap an earlier range.
const ItemStyle& StyleOf(uint16_t type) {
    for (const ItemStyle& s : kStyles) {
        if (type >= s.first && type <= s.last) return s;
    }
    return kOtherStyle;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Printf(const char* format, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// stream_type of an elementary-stream entry from its program's PMT; 256 when unknown.
unsigned StreamTypeOf(const StreamEntry& e, const TableView& tables) {
    const auto& entries = tables.entries;
    if (e.parent <= 0 || size_t(e.parent) >= entries.size()) return 256;
    const StreamEntry& pmt = entries[size_t(e.parent)];
    if (pmt.type != EntryType::PMT) return 256;
    for (const ProgramRecord& p : tables.programs) {
        if (p.pmtPid != pmt.pid || p.programNumber != uint16_t(pmt.id)) continue;
        for (const EsRecord& es : p.streams) {
            if (es.pid == e.pid) return es.streamType;
        }
    }
    return 256;
}

std::string ModulationPart(uint8_t mod, unsigned slots) {
    return Printf("%s%d", ModulationText(mod), int(slots));
}

std::string Layers(const TsSlotRecord& r) {
    std::string s = ModulationPart(r.firstModulation, r.firstSlots);
    if (r.secondModulation != kNoModulation) s += ", " + ModulationPart(r.secondModulation, r.secondSlots);
    return s;
}

// The root in Record mode names the kind of input only (with the S-TMCC layers, once they are known).
std::string InputRootText(ts::StreamType format, const TmccSummary& tmcc) {
    switch (format) {
        case ts::StreamType::STmcc:
            return tmcc.numberOfTs == 0 ? "S-TMCC" : "S-TMCC  " + Layers(tmcc.ts[0]);
        case ts::StreamType::IsdbT:
            return "ISDB-T";
        case ts::StreamType::MTmcc:
            return "M-TMCC";
        case ts::StreamType::NonTs:
            return "Non TS";
        default:
            return "TS";
    }
}

std::string FileRootText(const CStreamAnalysis& a, const std::string& name, int64_t fileSize,
                         NumericFormat numeric) {
    const AnalysisSummary& s = a.Summary();
    const uint64_t body = fileSize > s.startOffset ? uint64_t(fileSize - s.startOffset) : 0;
    const unsigned long packets = s.packetSize ? (unsigned long)(body / s.packetSize) : 0;
    switch (s.format) {
        case ts::StreamType::STmcc:
            return Printf("S-TMCC \"%s\", ", name.c_str()) + Layers(a.Tmcc().ts[0]);
        case ts::StreamType::IsdbT:
            return Printf("ISDB-T \"%s\", Packets:%lu", name.c_str(), packets);
        case ts::StreamType::MTmcc:
            return Printf("M-TMCC \"%s\", SF:%lu", name.c_str(), (unsigned long)(body / kSuperFrameBytes));
        case ts::StreamType::NonTs:
            return Printf("Non TS \"%s\", FileSize:%s", name.c_str(),
                          FormatNumber((unsigned long)fileSize, numeric).c_str());
        default:
            return Printf("TS \"%s\", Packets:%lu", name.c_str(), packets);
    }
}

int RootIcon(ts::StreamType format) {
    return format == ts::StreamType::NonTs   ? kRootIconNonTs
           : format == ts::StreamType::IsdbT ? kRootIconIsdbt
                                             : kRootIconTs;
}

void Attach(std::vector<DescriptionItem>& flat, const std::vector<std::vector<int>>& childrenOf,
            std::vector<DescriptionItem>& out, size_t node) {
    // node is an entry index, while childrenOf holds positions in flat, which are one lower: entry
    // 5 sits in flat[4] and its children in childrenOf[5], hence the + 1 in the recursion. Each
    // item is moved out once, because an entry is listed under a single parent.
    for (int child : childrenOf[node]) {
        DescriptionItem item = std::move(flat[size_t(child)]);
        Attach(flat, childrenOf, item.children, size_t(child) + 1);
        out.push_back(std::move(item));
    }
}

}  // namespace

std::string FormatNumber(unsigned long value, NumericFormat numeric) {
    if (numeric == NumericFormat::Hex) return Printf("0x%lX", value);
    if (numeric == NumericFormat::Octal) return Printf("0%lo", value);
    return Printf("%lu", value);
}

std::string EntryLabel(const StreamEntry& e, const TableView& tables, NumericFormat numeric) {
    std::string label = TypeName(e.type) + " ";
    label += e.pid >= 8192 ? "PID: ****" : "PID:" + FormatNumber(e.pid, numeric);
    const std::string tableId = e.tableId == 255 ? "TblID: ****" : "TblID:" + FormatNumber(e.tableId, numeric);
    switch (StyleOf(e.type).suffix) {
        case Suffix::None: break;
        case Suffix::TableId: label += ", " + tableId; break;
        case Suffix::Pat: {
            const int tsId = tables.transportStreamId;
            label += ", " + tableId + ", TSID:" + (tsId < 0 ? std::string(" ****") : FormatNumber(unsigned(tsId), numeric));
            label += Printf(", Prg:%d", int(tables.programs.size()));
            break;
        }
        case Suffix::Pmt: label += ", " + tableId + ", PrgNo:" + FormatNumber(uint16_t(e.id), numeric); break;
        case Suffix::StreamType: {
            const unsigned st = StreamTypeOf(e, tables);
            label += ", StrmTyp:" + (st >= 256 ? std::string(" ****") : FormatNumber(st, numeric));
            break;
        }
    }
    return label;
}

int EntryIcon(const StreamEntry& e, bool pcrPlain) {
    // PCR entries are settled here, so their row in the style table supplies no icon and their
    // scrambling is ignored.
    if (e.type == EntryType::PCR) return pcrPlain ? 10 : 44;
    const ItemStyle& s = StyleOf(e.type);
    return e.scrambling != 0 ? s.scrambledIcon : s.icon;
}

void SortItems(std::vector<DescriptionItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const DescriptionItem& a, const DescriptionItem& b) {
        // DescribeStream sets order from the entry index, so items equal in kind and id stay in
        // the sequence in which the analysis entered them.
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.id != b.id) return a.id < b.id;
        return a.order < b.order;
    });
    for (DescriptionItem& i : items) SortItems(i.children);
}

namespace {

// The items under the root: the TS of an M-TMCC multiplex, or the entries of the tables.
void AddItems(StreamDescription& d, ts::StreamType format, const TableView& tables, const TmccSummary& t,
              NumericFormat numeric, bool pcrPlain) {
    if (format == ts::StreamType::NonTs) return;
    if (format == ts::StreamType::MTmcc) {
        for (size_t i = 0; i < t.ts.size(); ++i) {
            const TsSlotRecord& r = t.ts[i];
            if (r.slotCount == 0) continue;
            DescriptionItem item;
            item.id = uint16_t(i);
            item.order = uint16_t(i);
            item.icon = 2;
            item.label = "TSID:" + FormatNumber(r.tsId, numeric) + ", " + Layers(r);
            d.items.push_back(std::move(item));
        }
        return;
    }
    const auto& entries = tables.entries;
    if (entries.size() <= 1) return;
    std::vector<DescriptionItem> flat(entries.size() - 1);
    std::vector<std::vector<int>> childrenOf(entries.size());  // by entry index, 0 = the root
    for (size_t i = 1; i < entries.size(); ++i) {
        const StreamEntry& e = entries[i];
        DescriptionItem& item = flat[i - 1];
        item.kind = e.type;
        item.id = e.pid;
        item.value = e.tableId;
        item.order = uint16_t(i);
        item.entryIndex = int(i);
        item.icon = EntryIcon(e, pcrPlain);
        item.label = EntryLabel(e, tables, numeric);
        if (e.type == EntryType::PCR && e.parent > 0 && size_t(e.parent) < entries.size()) {
            item.value = entries[size_t(e.parent)].pid;
        }
        // Parents are entered before their children; anything else hangs under the root.
        const size_t parent = e.parent > 0 && size_t(e.parent) < i ? size_t(e.parent) : 0;
        childrenOf[parent].push_back(int(i - 1));
    }
    Attach(flat, childrenOf, d.items, 0);
    SortItems(d.items);
}

}  // namespace

StreamDescription DescribeStream(const CStreamAnalysis& a, const std::string& path, int64_t fileSize,
                                 const DescribeOptions& options) {
    StreamDescription d;
    const ts::StreamType format = a.Summary().format;
    d.rootText = options.recordMode ? InputRootText(format, a.Tmcc())
                                    : FileRootText(a, FileNameOf(path), fileSize, options.numeric);
    d.rootIcon = RootIcon(format);
    const bool pcrPlain = options.recordMode || format == ts::StreamType::PartialTs;
    AddItems(d, format, a.Tables(), a.Tmcc(), options.numeric, pcrPlain);
    return d;
}

StreamDescription DescribeInput(ts::StreamType type, const TableView& tables, const TmccSummary& tmcc,
                                NumericFormat numeric) {
    StreamDescription d;
    d.rootText = InputRootText(type, tmcc);
    d.rootIcon = RootIcon(type);
    AddItems(d, type, tables, tmcc, numeric, true);
    return d;
}

namespace {

void RenderItems(const std::vector<DescriptionItem>& items, int depth, std::string& out) {
    for (const DescriptionItem& i : items) {
        // Depth starts at 1 for the root's children, so they are indented by two spaces and their
        // own children by four.
        out.append(size_t(depth) * 2, ' ');
        out += i.label;
        out += '\n';
        RenderItems(i.children, depth + 1, out);
    }
}

}  // namespace

std::string RenderDescription(const StreamDescription& d) {
    std::string out = d.rootText + "\n";
    RenderItems(d.items, 1, out);
    return out;
}

}  // namespace orbitrax::analysis
