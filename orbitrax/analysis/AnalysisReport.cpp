/*
 * Turns the results of a stream analysis into the plain report model that the writers print,
 * replacing sentinel numbers with empty optionals on the way. BuildReport fills the stream-wide
 * figures first, then the programmes with their streams, then sorts the remaining entries into
 * tables and other packets, and last adds the TMCC or ISDB-T details that only some formats have.
 * Two predicates on the entry type do the sorting, and the programme loop uses one of them again
 * to find each stream's packet count.
 */
#include "orbitrax/analysis/AnalysisReport.h"

#include <algorithm>

#include "orbitrax/analysis/TypeNames.h"

namespace orbitrax::analysis {

namespace {

constexpr uint8_t kUnset = 255;
constexpr uint64_t kMtmccAnalysedUnits = 8 * 48;  // the eight frames the TMCC is read from

struct Codec {
    uint8_t streamType;
    const char* name;
};

// Names as ffprobe gives them, so that scripts can compare the two.
constexpr Codec kCodecs[] = {
    {0x01, "mpeg1video"}, {0x02, "mpeg2video"}, {0x03, "mp2"},       {0x04, "mp2"},
    {0x05, "private_sections"}, {0x06, "private_pes"}, {0x0B, "dsmcc"}, {0x0D, "dsmcc"},
    {0x0F, "aac"},        {0x10, "mpeg4"},      {0x11, "aac_latm"},  {0x15, "metadata"},
    {0x1B, "h264"},       {0x24, "hevc"},       {0x33, "vvc"},       {0x42, "cavs"},
    {0xD1, "dirac"},      {0xEA, "vc1"},
    // Registered private types in common use (ATSC A/52 annex; SCTE 35), also outside ATSC.
    {0x81, "ac3"},        {0x87, "eac3"},       {0x86, "scte_35"},
};

// PCR counts as elementary here so that a PCR entry is not listed as a table; the stream lookup in
// BuildReport has to exclude it again by itself.
bool IsElementary(uint16_t type) {
    using namespace EntryType;
    return type == VIDEO || type == AUDIO || type == AUDIO_AAC || type == DATA || type == DSM_CC ||
           type == AUDIO_AC3 || type == PCR || type == DATA_SECT;
}

bool IsOther(uint16_t type) {
    using namespace EntryType;
    return type == GHOST || type == ADFERR || type == GARBAGE || type == NULL_PACKET;
}

// Any negative value is empty as well as the given marker: with unset 255, 255 and -1 both give
// nullopt and 2 gives 2. The test runs on the int, before the narrowing to T could turn -1 into a
// valid-looking number.
template <class T>
std::optional<T> Known(int value, int unset) {
    return value == unset || value < 0 ? std::nullopt : std::optional<T>(T(value));
}

}  // namespace

std::optional<std::string> CodecName(uint8_t streamType) {
    for (const Codec& c : kCodecs)
        if (c.streamType == streamType) return c.name;
    return std::nullopt;
}

// Path, size, standard and the whole-file fields keep their defaults here, although both writers
// print from them.
AnalysisReport BuildReport(const CStreamAnalysis& analysis, const StreamDescription& tree,
                           const std::map<uint16_t, ServiceName>& names) {
    AnalysisReport r;
    const AnalysisSummary& s = analysis.Summary();
    const CTableAnalysis& tables = analysis.Tables();
    r.format = s.format;
    r.tree = tree;
    if (s.format == ts::StreamType::NonTs) return r;  // nothing but the format means anything

    r.packetSize = s.packetSize;
    r.startOffset = s.startOffset;
    // The summary's rate is in Mbit/s, the report's in bit/s: 32.5 becomes 32500000. Zero leaves
    // the optional empty instead of reporting a rate of 0.
    if (s.rate > 0) r.rateBps = s.rate * 1e6;
    r.packets = s.packetCount;
    // An M-TMCC file of 1000 units reports 384 analysed and so counts as sampled; one of 200 units
    // reports 200 and does not.
    r.analysedPackets = std::min<uint64_t>(
        s.packetCount, s.format == ts::StreamType::MTmcc ? kMtmccAnalysedUnits : uint64_t(CTableAnalysis::kPassPackets));
    if (tables.TransportStreamId() >= 0) r.tsId = tables.TransportStreamId();

    const auto& entries = tables.Entries();
    for (const ProgramRecord& p : tables.Programs()) {
        ReportProgram rp;
        rp.number = p.programNumber;
        rp.pmtPid = p.pmtPid;
        // 0x1FFF in a PMT says that the programme has no PCR, so it is left empty like a negative
        // value.
        if (p.pcrPid >= 0 && p.pcrPid != 0x1FFF) rp.pcrPid = uint16_t(p.pcrPid);
        rp.caPids.assign(p.caPids.begin(), p.caPids.begin() + p.caCount);
        if (const auto n = names.find(p.programNumber); n != names.end()) {
            rp.serviceName = n->second.service;
            rp.providerName = n->second.provider;
        }
        // The PMT entry of the programme: its streams' entries hang under it.
        int pmtEntry = -1;
        // Both number and PID must match, because PMTs of several programmes may share one PID.
        // The first match ends the loop.
        for (size_t i = 1; i < entries.size() && pmtEntry < 0; ++i)
            if (entries[i].type == EntryType::PMT && entries[i].id == int(p.programNumber) && entries[i].pid == p.pmtPid)
                pmtEntry = int(i);
        for (const EsRecord& es : p.streams) {
            ReportStream rs;
            rs.pid = es.pid;
            rs.streamType = es.streamType;
            rs.codec = CodecName(es.streamType);
            rs.caPids.assign(es.caPids.begin(), es.caPids.begin() + es.caCount);
            for (size_t i = 1; i < entries.size(); ++i) {
                const StreamEntry& e = entries[i];
                // The parent test keeps the count to this programme's own entry when another
                // programme lists the same PID. If nothing matches, packets stays 0.
                if (e.pid == es.pid && e.parent == pmtEntry && e.type != EntryType::PCR && IsElementary(e.type)) {
                    rs.packets = e.packets;
                    break;
                }
            }
            rp.streams.push_back(std::move(rs));
        }
        r.programs.push_back(std::move(rp));
    }

    for (size_t i = 1; i < entries.size(); ++i) {
        const StreamEntry& e = entries[i];
        if (e.type == EntryType::ROOT) continue;
        // The order matters: these types are not elementary either, so without this test first
        // they would end up among the tables. Elementary entries fall through both branches, being
        // reported under their programmes.
        if (IsOther(e.type)) {
            r.others.push_back(ReportOther{TypeName(e.type), e.pid, e.packets});
        } else if (!IsElementary(e.type)) {
            ReportTable t;
            t.name = TypeName(e.type);
            t.pid = e.pid;
            t.tableId = Known<uint8_t>(e.tableId, kUnset);
            t.version = Known<uint8_t>(e.version, kUnset);
            if (e.type == EntryType::PMT) t.programNumber = Known<uint16_t>(e.id, -1);
            t.packets = e.packets;
            t.sections = e.sections;
            t.consistent = e.consistent != 0;
            r.tables.push_back(std::move(t));
        }
    }

    if (s.format == ts::StreamType::MTmcc || s.format == ts::StreamType::STmcc) {
        for (const TsSlotRecord& t : analysis.Tmcc().ts) {
            if (t.slotCount == 0) continue;
            ReportTmccTs rt{t.tsId, t.slotCount, {}};
            for (const auto& [mode, slots] : {std::pair{t.firstModulation, t.firstSlots},
                                              std::pair{t.secondModulation, t.secondSlots}}) {
                if (mode == kNoModulation) continue;
                std::string name = ModulationText(mode);
                // The empty test must come first, since back() on an empty string is undefined.
                if (!name.empty() && name.back() == '/') name.pop_back();
                rt.modulations.emplace_back(name, slots);
            }
            r.tmcc.push_back(std::move(rt));
        }
    }
    if (s.format == ts::StreamType::IsdbT) r.isdbt = analysis.Isdbt();
    return r;
}

}  // namespace orbitrax::analysis
