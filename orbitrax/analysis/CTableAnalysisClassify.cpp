// The classification pass of CTableAnalysis: every packet is counted to an entry.
#include "orbitrax/analysis/ByteView.h"
#include "orbitrax/analysis/CTableAnalysis.h"
#include "ts/Section.h"

namespace orbitrax::analysis {

namespace {

constexpr size_t kPacket = ts::kPacketSize;

// Types whose packets are counted as they come, without reading sections. Dispatch uses this list
// to send them to CountPes and Matches uses it to count them, so a type added here changes both.
bool IsPesType(uint16_t t) {
    using namespace EntryType;
    return t == VIDEO || t == AUDIO || t == AUDIO_AAC || t == DATA || t == DSM_CC || t == AUDIO_AC3;
}

// Table id of the first section a unit-start packet begins, 0xFF when there is none.
uint8_t FirstTableId(ts::PacketView packet, size_t off) {
    // A pointer field exists only where a payload unit starts, so a continuation packet gives 0xFF
    // as well.
    if (!packet.PayloadUnitStart() || off >= kPacket) return ts::kStuffingTableId;
    const auto bytes = packet.Bytes();
    // The pointer field at off tells how many bytes to skip before the section. With off 4 and
    // pointer 0 the table id is byte 5; with pointer 183 the result is 188, one past the end of a
    // 188-byte packet, and 0xFF is returned.
    const size_t at = off + 1 + bytes[off];
    return at < kPacket ? bytes[at] : ts::kStuffingTableId;
}

// ETSI EN 300 468 5.1.3: SI tables on their fixed PIDs.
uint16_t DvbSiType(uint16_t pid, uint8_t tid) {
    using namespace EntryType;
    // The same table id is judged by its PID: 0x4E is EIT on PID 0x12 but GHOST on 0x11.
    switch (pid) {
        case 0x10: return tid == 0x40 || tid == 0x41 ? NIT : tid == 0x72 ? ST : GHOST;
        case 0x11: return tid == 0x42 || tid == 0x46 ? SDT : tid == 0x4A ? BAT : tid == 0x72 ? ST : GHOST;
        case 0x12: return tid >= 0x4E && tid <= 0x6F ? EIT : tid == 0x72 ? ST : GHOST;
        case 0x13: return tid == 0x71 ? RST : tid == 0x72 ? ST : GHOST;
        case 0x14: return tid == 0x70 ? TDT : tid == 0x73 ? TOT : GHOST;
        case 0x1F: return tid == 0x7F ? SIT : GHOST;
        default: return GHOST;
    }
}

// ARIB STD-B10 fixed PIDs: 0 when the PID is not one of them.
uint16_t AribFixedType(uint16_t pid, uint8_t tid) {
    using namespace EntryType;
    // A listed PID gives a type even for a wrong table id, which works as a membership test only
    // while GHOST is not 0. AribDispatch relies on it and passes 0xFF just to ask whether the PID
    // is listed.
    switch (pid) {
        case 0x17: return tid == 0xC0 ? DCT : GHOST;
        case 0x20: return tid == 0xD0 ? LIT : GHOST;
        case 0x21: return tid == 0xD1 ? ERT : GHOST;
        case 0x22: return tid == 0xC2 ? PCAT : GHOST;
        case 0x23: return tid == 0xC3 ? SDTT : GHOST;
        case 0x24: return tid == 0xC4 ? BIT : GHOST;
        case 0x25: return tid == 0xC5 || tid == 0xC6 ? NBIT : tid == 0xC7 ? LDT : GHOST;
        default: return 0;
    }
}

// Dispatch calls this with 0xD0 to 0xD2 only, to retype an entry; ClassifySection may pass any id,
// and the others become GHOST.
uint16_t LitErtIttType(uint8_t tid) {
    using namespace EntryType;
    return tid == 0xD0 ? LIT : tid == 0xD1 ? ERT : tid == 0xD2 ? ITT : GHOST;
}

bool IsDvbSiPid(uint16_t pid) { return (pid >= 0x10 && pid <= 0x14) || pid == 0x1F; }

}  // namespace

void CTableAnalysis::ClassifyPacket(std::span<const uint8_t> unit, int64_t index) {
    if (unit.size() < ts::kPacketSize) return;
    const ts::PacketView packet(unit);
    m_packetTableIdCount = 0;
    const uint16_t pid = packet.Pid();
    const uint32_t scrambling = packet.Scrambling();
    // Null packets are settled before the adaptation field is looked at, so a malformed field on
    // this PID is not counted as ADFERR.
    if (pid == ts::kNullPid) {
        CountSimple(pid, EntryType::NULL_PACKET, 0, scrambling);
        return;
    }
    if (packet.FieldControl() == ts::AdaptationFieldControl::Reserved) {
        CountSimple(pid, EntryType::ADFERR, 0, scrambling);
        return;
    }
    if (packet.HasAdaptationField()) {
        const bool pcrFlag = packet.PcrFlag();
        // Samples are taken only from packets after m_lastDiscoveryIndex; counting below does not
        // depend on that index.
        if (packet.HasPcr() && index > m_lastDiscoveryIndex) TakePcrSample(packet, index);
        // The PCR count is an extra one: a packet with payload goes on and is counted again for
        // what it carries, so a video PID that also holds the PCR raises two entries.
        if (pcrFlag && m_pcrPid[pid]) {
            Request r;
            r.pid = pid;
            r.type = EntryType::PCR;
            Count(r);
            if (!packet.HasPayload()) return;
        }
        // An offset equal to kPacket passes and simply leaves no payload bytes; only one beyond
        // the packet means the adaptation field length is impossible.
        if (packet.PayloadOffset() > kPacket) {
            CountSimple(pid, EntryType::ADFERR, 0, scrambling);
            return;
        }
    }
    Dispatch(packet, packet.PayloadOffset());
}

// Chooses how a packet is counted: the fixed PIDs first, then the first deciding entry in the
// PID's chain, then the rules of the standard in SiDispatch. Section carriers go through Sections
// with a rule that ClassifySection later reads; the rest are counted directly.
void CTableAnalysis::Dispatch(ts::PacketView packet, size_t off) {
    using namespace EntryType;
    const uint16_t pid = packet.Pid();
    const uint32_t scrambling = packet.Scrambling();
    switch (pid) {
        case 0: Sections(Pass::Classification, packet, off, SectionRule::Pat, scrambling); return;
        case 1: Sections(Pass::Classification, packet, off, SectionRule::Cat, scrambling); return;
        case 2: Sections(Pass::Classification, packet, off, SectionRule::Tsdt, scrambling); return;
        default: break;
    }
    // Under DVB and ARIB an NIT lives by the SI PID rule, so an NIT entry does not decide.
    uint16_t i = m_pidIndex[pid];
    // Index 0 ends a chain, so it also means that the PID has no entry. If the chain is NIT then
    // PMT, the PMT decides; if it holds nothing but NIT entries, i reaches 0 and SiDispatch takes
    // over.
    while (i != 0 && m_entries[i].type == NIT && (m_standard == ts::StreamType::Dvb || m_standard == ts::StreamType::Arib)) {
        i = m_entries[i].next;
    }
    if (i == 0) {
        SiDispatch(packet, off);
        return;
    }
    const StreamEntry& first = m_entries[i];
    switch (first.type) {
        case PMT: Sections(Pass::Classification, packet, off, SectionRule::Pmt, scrambling); return;
        case NIT: Sections(Pass::Classification, packet, off, SectionRule::Nit, scrambling); return;
        case DATA_SECT: {
            const uint8_t tid = FirstTableId(packet, off);
            // The table id is known only on a unit start, so a continuation packet has 255 here
            // and is counted as DATA_SECT below.
            if (m_standard == ts::StreamType::Arib && tid >= 0xD0 && tid <= 0xD2) {
                for (uint16_t k = i; k != 0; k = m_entries[k].next) {
                    StreamEntry& e = m_entries[k];
                    // The entry is retyped in place, once. Later packets find LIT, ERT or ITT at
                    // that entry; when it heads the chain they pass through SiDispatch to
                    // AribDispatch, which reads them with the same LitErtItt rule.
                    if (e.type == DATA_SECT && (e.tableId == 255 || e.tableId == tid)) {
                        e.type = LitErtIttType(tid);
                        e.tableId = tid;
                        Sections(Pass::Classification, packet, off, SectionRule::LitErtItt, scrambling);
                        return;
                    }
                }
                // The parent travels as an unsigned 16-bit value and ClassifySection casts it
                // back, so -1 goes as 0xFFFF and returns as -1.
                Sections(Pass::Classification, packet, off, SectionRule::DataSect, scrambling,
                         uint32_t(uint16_t(first.parent)));
                return;
            }
            CountPes(DATA_SECT, packet, first.parent, tid);
            return;
        }
        // ClassifyPacket has already counted the packets that carry the PCR flag, so nothing is
        // added here.
        case PCR: return;
        case ECM_SECT:
        case EMM_SECT: {
            StreamEntry& e = m_entries[i];
            const auto bytes = packet.Bytes();
            // The bytes 00 00 01 are the PES start code prefix. The length test comes first and
            // keeps the three reads inside the packet.
            const bool pesStart = off + 3 <= kPacket && bytes[off] == 0 && bytes[off + 1] == 0 && bytes[off + 2] == 1;
            // The form is decided by the entry's first packet alone. Once packets is above 0 a
            // section entry stays one, even if a later payload happens to begin with 00 00 01.
            if (e.packets == 0 && pesStart) e.type = e.type == ECM_SECT ? ECM_PES : EMM_PES;
            if (e.type == ECM_PES || e.type == EMM_PES) {
                CountPes(e.type, packet, e.parent);
                return;
            }
            // The rule argument is the entry's index, from which ClassifySection takes type and
            // parent. It must therefore be the index of an ECM or EMM entry, not a parent as for
            // DataSect.
            Sections(Pass::Classification, packet, off, e.type == ECM_SECT ? SectionRule::Ecm : SectionRule::Emm,
                     scrambling, i);
            return;
        }
        case ECM_PES:
        case EMM_PES: CountPes(first.type, packet, first.parent); return;
        default:
            if (IsPesType(first.type)) {
                CountPes(first.type, packet, first.parent);
                return;
            }
            SiDispatch(packet, off);
            return;
    }
}

// Handles PIDs whose meaning comes from the standard rather than from a deciding entry. Whatever
// no rule claims, including everything under a standard other than DVB, ARIB and ATSC, is counted
// as GHOST.
void CTableAnalysis::SiDispatch(ts::PacketView packet, size_t off) {
    const uint16_t pid = packet.Pid();
    const uint32_t scrambling = packet.Scrambling();
    if (m_standard == ts::StreamType::Dvb || m_standard == ts::StreamType::Arib) {
        if (IsDvbSiPid(pid)) {
            Sections(Pass::Classification, packet, off, SectionRule::DvbSi, scrambling);
            return;
        }
        if (pid == 0x1E) {
            // Discontinuity information: each packet on its own, no reassembly.
            const bool dit = FirstTableId(packet, off) == 0x7E;
            Request r;
            r.pid = pid;
            r.type = dit ? EntryType::DIT : EntryType::GHOST;
            r.tableId = dit ? 0x7E : 255;
            // Each packet that begins a 0x7E table counts as one section. A continuation packet
            // gives 0xFF and so falls to GHOST.
            r.countSection = dit;
            r.scrambling = scrambling;
            Count(r);
            return;
        }
        if (m_standard == ts::StreamType::Arib) {
            AribDispatch(packet, off);
            return;
        }
    } else if (m_standard == ts::StreamType::Atsc) {
        AtscDispatch(packet, off);
        return;
    }
    CountSimple(pid, EntryType::GHOST, 0, scrambling);
}

void CTableAnalysis::AribDispatch(ts::PacketView packet, size_t off) {
    using namespace EntryType;
    const uint16_t pid = packet.Pid();
    const uint32_t scrambling = packet.Scrambling();
    // 0xFF matches no table of the list, so a non-zero answer says only that the PID is listed.
    // The real table id is judged later, for each section.
    if (pid >= 0x17 && AribFixedType(pid, 0xFF) != 0) {
        Sections(Pass::Classification, packet, off, SectionRule::AribFixed, scrambling);
        return;
    }
    // The value 0xFFFF stands for a PID without entries and leads to the default case.
    const uint16_t first = m_pidIndex[pid] ? m_entries[m_pidIndex[pid]].type : 0xFFFF;
    switch (first) {
        case LIT:
        case ERT:
        case ITT: Sections(Pass::Classification, packet, off, SectionRule::LitErtItt, scrambling); return;
        case DLT:
            if (scrambling == 0) {
                Sections(Pass::Classification, packet, off, SectionRule::Dlt, scrambling);
            } else {
                CountSimple(pid, DLT, int16_t(m_dctIndex), scrambling);  // scrambled: no sections to read
            }
            return;
        case IIP: CountSimple(pid, IIP, 0, scrambling); return;
        default: CountSimple(pid, GHOST, 0, scrambling); return;
    }
}

void CTableAnalysis::AtscDispatch(ts::PacketView packet, size_t off) {
    using namespace EntryType;
    const uint16_t pid = packet.Pid();
    const uint32_t scrambling = packet.Scrambling();
    if (pid == 0x1FFB) {
        // Only a unit start shows its table id. A continuation packet skips these tests and goes
        // to Sections, which needs it to complete a section begun earlier.
        if (packet.PayloadUnitStart()) {
            const uint8_t tid = FirstTableId(packet, off);
            // An STT is counted from its first packet alone, without reassembly. The 0xCD case in
            // ClassifySection remains for an STT that Sections itself delivers.
            if (tid == 0xCD) {
                Request r;
                r.pid = pid;
                r.type = STT;
                r.tableId = 0xCD;
                r.countSection = true;
                Count(r);
                return;
            }
            if (tid < 0xC7 || tid > 0xCA) {
                CountSimple(pid, GHOST, 0, scrambling);
                return;
            }
        }
        Sections(Pass::Classification, packet, off, SectionRule::AtscBase, scrambling);
        return;
    }
    // A negative value means that no ATSC table is assigned to the PID; otherwise it indexes
    // m_atscTables. The tableType passed on becomes the request's extra, which keeps tables with
    // equal table ids apart.
    const int16_t at = m_atscByPid[pid];
    if (at >= 0) {
        const AtscTable& t = m_atscTables[size_t(at)];
        if (t.type == ATSC_EIT || t.type == CETT || t.type == EETT) {
            Sections(Pass::Classification, packet, off, SectionRule::AtscPsip, scrambling, t.tableType);
            return;
        }
        if (t.type == PIT) {
            Sections(Pass::Classification, packet, off, SectionRule::Pit, scrambling, t.tableType);
            return;
        }
    }
    CountSimple(pid, GHOST, 0, scrambling);
}

// Turns one section into a Request: the rule gives the type, the header gives version and ids, and
// an unexpected table id is resolved from the PID's other entries. Strays are reduced to a plain
// GHOST before Count.
void CTableAnalysis::ClassifySection(SectionRule rule, const Section& sec, uint32_t scrambling, uint32_t ruleArg) {
    using namespace EntryType;
    const ByteView s(sec.data, sec.size);
    Request r;
    r.pid = sec.pid;
    r.tableId = sec.tableId;
    // 255 marks an unknown version. It cannot clash with a real one, since a section version has
    // five bits and ends at 31.
    r.version = s.has(5, 1) ? ts::SectionVersion(sec.data) : 255;
    r.scrambling = scrambling;
    r.countPacket = sec.countPacket;
    r.countSection = sec.countSection;
    uint16_t expected = 0xFFFF;  // for the resolution of an unexpected table id
    switch (rule) {
        case SectionRule::Pat: r.type = sec.tableId == 0x00 ? PAT : GHOST; break;
        // On a wrong table id the type set here is provisional: setting expected starts the search
        // below, which replaces it.
        case SectionRule::Cat: r.type = sec.tableId == 0x01 ? CAT : (expected = CAT); break;
        case SectionRule::Tsdt: r.type = sec.tableId == 0x03 ? TSDT : (expected = TSDT); break;
        case SectionRule::Pmt:
            if (sec.tableId == 0x02) {
                r.type = PMT;
                // Bytes 3 and 4 hold the program number; a section too short for them gives -1.
                // Matches compares this id, so two programs that share a PMT PID keep separate
                // entries.
                r.id = int16_t(s.has(3, 2) ? s.u16(3) : 0xFFFF);
                r.parent = int16_t(m_patIndex);
            } else {
                r.type = expected = PMT;
            }
            break;
        case SectionRule::Nit:
            r.type = NIT;
            r.parent = int16_t(m_patIndex);
            break;
        case SectionRule::DataSect:
            r.type = DATA_SECT;
            r.parent = int16_t(ruleArg);
            break;
        case SectionRule::Ecm:
        case SectionRule::Emm:
            r.type = m_entries[ruleArg].type;
            r.parent = m_entries[ruleArg].parent;
            break;
        case SectionRule::DvbSi: r.type = DvbSiType(sec.pid, sec.tableId); break;
        case SectionRule::AribFixed: r.type = AribFixedType(sec.pid, sec.tableId); break;
        case SectionRule::LitErtItt: r.type = LitErtIttType(sec.tableId); break;
        case SectionRule::Dlt:
            r.type = DLT;
            r.parent = int16_t(m_dctIndex);
            break;
        case SectionRule::AtscBase: {
            // ATSC A/65 6.1: the base PID carries MGT, TVCT, CVCT, RRT and STT.
            const bool current = s.u8(5) & 1;
            switch (sec.tableId) {
                case 0xC7: r.type = MGT; break;
                // The values of extra follow the table types of the MGT: 0 and 1 for a current and
                // a next TVCT, 2 and 3 for CVCT, and 0x300 plus the region for RRT, so region 5
                // gives 0x305. Without them current and next would merge, as both have the same
                // table id.
                case 0xC8: r.type = TVCT, r.extra = current ? 0 : 1; break;
                case 0xC9: r.type = CVCT, r.extra = current ? 2 : 3; break;
                case 0xCA: r.type = RRT, r.extra = 0x300u + s.u8(4); break;
                case 0xCD: r.type = STT; break;
                default: r.type = GHOST; break;
            }
            break;
        }
        case SectionRule::AtscPsip:
            r.extra = ruleArg;
            r.type = ruleArg == 4                        ? CETT
                     : ruleArg >= 0x100 && ruleArg <= 0x17F ? ATSC_EIT
                     : ruleArg >= 0x200 && ruleArg <= 0x27F ? EETT
                                                            : GHOST;
            break;
        case SectionRule::Pit:
            r.type = PIT;
            r.extra = ruleArg;
            r.parent = int16_t(ruleArg);
            break;
        default: r.type = GHOST; break;
    }
    if (expected != 0xFFFF) {
        // An unexpected table id on PID 1, PID 2 or a PMT PID: another entry of the PID (a PMT, NIT
        // or ECM/EMM sharing it) may explain the section.
        r.type = GHOST;
        for (uint16_t i = m_pidIndex[sec.pid]; i != 0; i = m_entries[i].next) {
            const StreamEntry& e = m_entries[i];
            // GHOST and the expected type explain nothing and are skipped. The first other entry
            // settles the search, because the break also ends it when that entry's type is not in
            // the list, and the section then stays GHOST.
            if (e.type == GHOST || e.type == expected) continue;
            if (e.type == PMT || e.type == NIT || e.type == ECM_SECT || e.type == EMM_SECT) {
                r.type = e.type;
                r.parent = e.parent;
                if (e.type == PMT) r.id = e.id;
            }
            break;
        }
    }
    if (r.type == GHOST) {
        // A stray section counts its packet once, however many of them the packet holds.
        if (!sec.countPacket) return;
        // Count copies these fields into a new entry, so they are reset to keep the ids of the
        // first stray out of it.
        r.tableId = 255;
        r.version = 255;
        r.parent = 0;
        r.id = -1;
        r.extra = 0;
    }
    Count(r);
}

void CTableAnalysis::CountPes(uint16_t type, ts::PacketView packet, int16_t parent, uint8_t tableId) {
    Request r;
    r.pid = packet.Pid();
    r.type = type;
    r.tableId = tableId;
    r.parent = parent;
    r.scrambling = packet.Scrambling();
    // A unit start takes the place of a section. Of the types sent here, Matches adds it to an
    // existing entry only for ECM_PES and EMM_PES.
    r.countSection = packet.PayloadUnitStart();
    Count(r);
}

void CTableAnalysis::CountSimple(uint16_t pid, uint16_t type, int16_t parent, uint32_t scrambling) {
    Request r;
    r.pid = pid;
    r.type = type;
    r.parent = parent;
    r.scrambling = scrambling;
    Count(r);
}

void CTableAnalysis::CountUnused(uint16_t pid, uint32_t scrambling) {
    // A PID that already has a GHOST entry goes on counting there instead of gaining a GARBAGE
    // entry beside it.
    CountSimple(pid, HasType(pid, EntryType::GHOST) ? EntryType::GHOST : EntryType::GARBAGE, 0, scrambling);
}

// Offers the request to each entry of the PID's chain until one ends the walk, and appends a new
// entry when none took it. Several entries may count the same request, since counted and end are
// separate answers.
void CTableAnalysis::Count(const Request& r) {
    // Past the limit nothing is counted any more, not even for entries that already exist.
    if (m_entries.size() > size_t(kCountLimit)) return;
    bool counted = false;
    // The next index is read after Matches returns, so an entry linked in during the call can
    // still be reached.
    for (uint16_t i = m_pidIndex[r.pid]; i != 0; i = m_entries[i].next) {
        bool end = false;
        Matches(m_entries[i], r, &counted, &end);
        if (end) return;
    }
    if (counted) return;
    StreamEntry e;
    // A new entry starts with one packet even when countPacket is false, so a table first met as
    // the second section of a packet still has that packet.
    e.packets = 1;
    e.pid = r.pid;
    e.id = r.id;
    e.type = r.type;
    e.version = r.version;
    e.tableId = r.tableId;
    e.scrambling = r.scrambling;
    e.parent = r.parent;
    e.sections = r.countSection ? 1 : 0;
    e.extra = r.extra;
    Append(e);
}

// One entry of the PID's chain against a request. *counted when the entry took it, *end when the walk
// stops here. Entries may be appended during the call, so `e` is re-read by index after Enter.
bool CTableAnalysis::Matches(StreamEntry& entry, const Request& r, bool* counted, bool* end) {
    using namespace EntryType;
    const uint16_t index = entry.index;
    StreamEntry* e = &entry;
    if (e->type != r.type) return false;
    // countPacket tells whether this section may count its packet. With everyPacket set, packets
    // rises for every section, also for several in one packet.
    auto packetsSections = [&](bool everyPacket) {
        if (everyPacket || r.countPacket) e->packets++;
        if (r.countSection) e->sections++;
        *counted = true;
    };
    const uint16_t t = r.type;
    switch (t) {
        case PAT:
            if (e->tableId != r.tableId) return false;
            if (r.countPacket) e->packets++;
            if (r.version != 255) {
                // Only two known versions can disagree: 3 followed by 4 clears consistent and sets
                // m_restart, while 255 on either side does neither.
                if (e->version != 255 && e->version != r.version) {
                    e->consistent = 0;
                    m_restart = true;
                }
                e->version = r.version;
            }
            if (r.countSection) e->sections++;
            *counted = *end = true;
            return true;
        case CAT:
        case NIT:
        case TSDT:
            if (e->tableId != 255 && e->tableId != r.tableId) return false;
            // An entry without a table id adopts the first one it meets. An NIT entry that took
            // 0x40 then refuses 0x41, which needs an entry of its own.
            if (e->tableId == 255) e->tableId = r.tableId;
            if (r.version != 255) e->version = r.version;
            packetsSections(false);
            *end = true;
            return true;
        case PMT:
            if (e->tableId != r.tableId || e->id != r.id) return false;
            // Unlike a PAT, the entry keeps the first known version; a later different one only
            // clears consistent.
            if (e->version == 255) e->version = r.version;
            else if (r.version != 255 && r.version != e->version) e->consistent = 0;
            packetsSections(true);
            *end = true;
            return true;
        case PCR:
            e->packets++;
            e->sections = e->packets;
            *counted = true;
            return true;
        case DATA_SECT:
        case ECM_SECT:
        case ECM_PES:
        case EMM_SECT:
        case EMM_PES:
            if (e->tableId == 255) {
                e->tableId = r.tableId;
            } else if (r.tableId != 255 && r.tableId != e->tableId) {
                // The parent is copied first because Enter may grow the table and leave e pointing
                // at old storage. Nothing reads e after the call.
                const int16_t parent = e->parent;
                Enter(r.pid, t, r.tableId, 255, -1, parent);
                return false;  // the walk goes on, and may reach the new entry
            }
            e = &m_entries[index];
            if (t == DATA_SECT) {
                e->packets++;
                e->scrambling = r.scrambling;
                *counted = true;
            } else {
                packetsSections(false);
            }
            *end = t == EMM_SECT || t == EMM_PES;
            return true;
        case GHOST:
        case ADFERR:
        case GARBAGE:
        case NULL_PACKET:
            e->packets++;
            e->scrambling = r.scrambling;
            *counted = *end = true;
            return true;
        case PRI:
            if (e->tableId != r.tableId) return false;
            packetsSections(false);
            *end = true;
            return true;
        case IIP:
            e->packets++;
            *counted = *end = true;
            return true;
        case LIT:
        case ERT:
        case ITT:
        case SDTT:
            // 255 on either side fits, so a section of unknown id goes to the first entry of its
            // type; two known ids must be equal.
            if (e->tableId != 255 && r.tableId != 255 && e->tableId != r.tableId) return false;
            if (e->tableId == 255) e->tableId = r.tableId;
            packetsSections(false);
            *end = true;
            return true;
        case DLT:
            // Scrambled packets arrive with no table id from AribDispatch and must not erase one
            // learned from a clear section.
            if (r.tableId != 255) e->tableId = r.tableId;
            e->scrambling = r.scrambling;
            packetsSections(false);
            *end = true;
            return true;
        default: break;
    }
    // These types have no case above. The walk is not ended, so a stream listed under two programs
    // counts in both entries.
    if (IsPesType(t)) {
        e->packets++;
        e->scrambling = r.scrambling;
        *counted = true;
        return true;
    }
    // DVB, the remaining ARIB and the ATSC tables: type and table id decide, for some also extra.
    if (e->tableId != r.tableId) return false;
    const bool byExtra = t == TVCT || t == CVCT || t == RRT || t == ATSC_EIT || t == CETT || t == EETT;
    // TVCT current and next both use 0xC8 and differ only in extra, 0 against 1.
    if (byExtra && e->extra != r.extra) return false;
    if (t == MGT && r.version != 255) {
        if (e->version != 255 && e->version != r.version) e->consistent = 0;
        e->version = r.version;
    } else if (r.version != 255) {
        e->version = r.version;
    }
    // For these four types each section raises packets, even when it shares a packet with another
    // one.
    packetsSections(t == TDT || t == ST || t == TOT || t == MGT);
    *end = true;
    return true;
}

}  // namespace orbitrax::analysis
