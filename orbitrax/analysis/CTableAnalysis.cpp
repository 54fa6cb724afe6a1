/*
 * Builds a flat table of stream entries from PSI sections and measures PCR rates. Packets given to
 * DiscoverPacket go through one section reassembler, which the classification pass shares, and
 * Deliver hands finished sections to a reader. The order is fixed by the data: the PAT names the
 * PMT PIDs, a PMT names its streams, CA PIDs and PCR PID, and only then are PCR samples taken.
 * Entries refer to each other by index, with index 0 serving both as the root and as "none".
 * BeginAnalysis must run first, and pending sections must be dropped between the passes.
 */
#include "orbitrax/analysis/CTableAnalysis.h"

#include <algorithm>
#include <cstring>

#include "orbitrax/analysis/ByteView.h"
#include "orbitrax/analysis/TypeNames.h"
#include "ts/Section.h"

namespace orbitrax::analysis {

namespace {

constexpr int kPids = ts::kPidCount;
constexpr int kGrowStep = 64;
constexpr int kTableCapacity = 0x7FFF;  // parent indices are 16-bit signed
constexpr size_t kPacket = ts::kPacketSize;

// The version sits in bits 1 to 5 of byte 5: 0xC3 gives (0xC3 >> 1) & 0x1F = 1. 255 means "not
// known" and cannot collide with a real version, which is at most 31.
uint8_t VersionOf(const ByteView& s) { return s.has(5, 1) ? uint8_t((s.u8(5) >> 1) & 0x1F) : 255; }

}  // namespace

// One section being collected across packets; at most one per PID.
struct CTableAnalysis::Pending {
    uint16_t pid = 0;
    int total = -1;  // section_length + 3, -1 while fewer than 3 header bytes are in hand
    uint8_t tableId = 0xFF;
    // Continuity counter of the last packet accepted for this section; the next one must carry
    // this value plus one, modulo 16.
    uint8_t cc = 0;
    uint8_t previousTableId = 0xFF;
    // Set once the section has been counted, so that its later packets are still delivered but do
    // not count the section again.
    bool counted = false;
    // The section began as the first of its packet but too short to classify there: its start packet is
    // classified (with this count-packet flag) once enough bytes are in hand.
    bool deferred = false;
    // Keeps the start packet's flag, because the list of table ids it came from is per packet and
    // is gone when a later packet supplies the missing bytes.
    bool startCountPacket = false;
    size_t have = 0;
    int packets = 0;
    // Large enough for the biggest 12-bit section_length, 4095 + 3 = 4098 bytes, so Append needs
    // no separate bounds check. Only the first "have" bytes are valid.
    uint8_t data[kSectionBytes];

    // Takes bytes up to the section's end (up to its 3 header bytes while its length is open); returns
    // how many were taken, so that bytes beyond the section are seen as such.
    size_t Append(const uint8_t* bytes, size_t count) {
        size_t taken = 0;
        // The limit can change inside the loop. With 10 bytes offered to a new section of length
        // 20, the first round takes 3 and learns total = 23, the second takes the other 7.
        while (count > 0) {
            const size_t limit = total >= 0 ? size_t(total) : ts::kSectionHeaderBytes;
            if (have >= limit) break;
            const size_t n = std::min(count, limit - have);
            std::memcpy(data + have, bytes, n);
            have += n, bytes += n, count -= n, taken += n;
            if (total < 0 && have >= ts::kSectionHeaderBytes) total = int(ts::SectionTotal(data));
        }
        return taken;
    }
    // An open length is never complete, even when bytes are in hand.
    bool Complete() const { return total >= 0 && have >= size_t(total); }
};

CTableAnalysis::CTableAnalysis()
    : m_pidIndex(kPids), m_pidTail(kPids), m_pmtPidUnread(kPids), m_pcrPid(kPids), m_atscByPid(kPids, -1),
      m_pendingSlot(kPids, -1) {}

// Defined here because a unique_ptr to Pending can only be destroyed where Pending is a complete
// type, and the header merely declares it.
CTableAnalysis::~CTableAnalysis() = default;

void CTableAnalysis::BeginAnalysis(ts::StreamType standard, int iipPid) {
    EndAnalysis();
    m_standard = standard;
    m_entries.reserve(kGrowStep);
    StreamEntry root;
    root.pid = 0xFFFF;
    root.type = EntryType::ROOT;
    // The root is pushed directly since Append refuses its out-of-range PID. It must be the first
    // entry: it takes index 0, which the PID chains use as their end mark.
    m_entries.push_back(root);
    if (standard == ts::StreamType::Arib && iipPid >= 0 && iipPid < kPids) {
        Enter(uint16_t(iipPid), EntryType::IIP, 255, 255, -1, 0);
    }
}

void CTableAnalysis::EndAnalysis() {
    m_entries.clear();
    m_entries.shrink_to_fit();
    std::fill(m_pidIndex.begin(), m_pidIndex.end(), 0);
    std::fill(m_pidTail.begin(), m_pidTail.end(), 0);
    std::fill(m_pmtPidUnread.begin(), m_pmtPidUnread.end(), 0);
    std::fill(m_pcrPid.begin(), m_pcrPid.end(), 0);
    std::fill(m_atscByPid.begin(), m_atscByPid.end(), -1);
    m_programs.clear();
    m_haveProgramList = false;
    m_atscTables.clear();
    // The per-PID slots must be reset before the pool is cleared, or they would keep indices into
    // an empty pool. The free list goes too, as it holds indices into the same pool.
    DropPendingSections();
    m_pendingPool.clear();
    m_freeSlots.clear();
    m_tsId = m_nitPid = -1;
    m_patIndex = m_mgtIndex = m_dctIndex = 0;
    m_mgtRead = m_dctRead = m_restart = false;
    m_lastDiscoveryIndex = -1;
    m_packetTableIdCount = 0;
}

// ---- entry table ----------------------------------------------------------------------------

int CTableAnalysis::Append(const StreamEntry& e) {
    // Returning 0 for "not added" also makes 0 usable as a parent: children of an entry that did
    // not fit hang from the root.
    if (m_entries.size() >= size_t(kTableCapacity) || e.pid >= kPids) return 0;
    // Grows in steps of 64 entries. This may move the whole table, so code that appends must hold
    // indices, not references to entries.
    if (m_entries.size() == m_entries.capacity()) m_entries.reserve(m_entries.capacity() + kGrowStep);
    const uint16_t index = uint16_t(m_entries.size());
    m_entries.push_back(e);
    StreamEntry& n = m_entries.back();
    n.index = index;
    n.next = 0;
    // Entries of one PID form a chain in order of entry. The head is kept for walking, the tail so
    // that appending needs no walk.
    if (m_pidIndex[e.pid] == 0) m_pidIndex[e.pid] = index;
    else m_entries[m_pidTail[e.pid]].next = index;
    m_pidTail[e.pid] = index;
    return index;
}

// Finds or adds an entry and returns its index. What counts as the same entry depends on the type,
// so repeating a call for a listed type is harmless and yields the existing index; 0 means it
// could not be added.
int CTableAnalysis::Enter(uint16_t pid, uint16_t type, uint8_t tableId, uint8_t version, int16_t id,
                          int16_t parent, uint32_t extra) {
    using namespace EntryType;
    if (pid >= kPids) return 0;
    for (uint16_t i = m_pidIndex[pid]; i != 0; i = m_entries[i].next) {
        StreamEntry& e = m_entries[i];
        if (e.type != type) continue;
        bool same = false;
        switch (type) {
            case PAT:
            case CAT: same = e.tableId == tableId; break;
            case PMT:
                same = e.id == id;
                // ReadPat enters each PMT with version 255 before the PMT itself is seen; the
                // later call from EnterProgram lands here and fills in the version. A known
                // version is not overwritten.
                if (same && e.version == 255) e.version = version;
                break;
            case NIT: same = true; break;
            case VIDEO: case AUDIO: case AUDIO_AAC: case DATA: case DATA_SECT: case DSM_CC: case PCR:
                same = e.parent == parent;
                break;
            case ECM_SECT:
            case EMM_SECT: same = e.tableId == tableId && e.parent == parent; break;
            // Several MGT tables may share a PID and type and differ only in extra, for example
            // table types 0x100 and 0x101, so each needs its own entry.
            default: break;  // other types are always added
        }
        if (same) return i;
    }
    StreamEntry e;
    e.pid = pid;
    e.type = type;
    e.tableId = tableId;
    e.version = version;
    e.id = id;
    e.parent = parent;
    e.extra = extra;
    return Append(e);
}

bool CTableAnalysis::HasType(uint16_t pid, uint16_t type) const {
    for (uint16_t i = m_pidIndex[pid]; i != 0; i = m_entries[i].next) {
        if (m_entries[i].type == type) return true;
    }
    return false;
}

// ---- pending sections -----------------------------------------------------------------------

CTableAnalysis::Pending* CTableAnalysis::PendingFor(uint16_t pid) {
    const int16_t slot = m_pendingSlot[pid];
    return slot < 0 ? nullptr : m_pendingPool[size_t(slot)].get();
}

CTableAnalysis::Pending* CTableAnalysis::NewPending(uint16_t pid) {
    int16_t slot = m_pendingSlot[pid];
    if (slot < 0) {
        if (!m_freeSlots.empty()) {
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
        } else {
            // A PID holds at most one slot, so the pool never outgrows the number of PIDs and the
            // index fits 16 bits. The pool stores pointers, so a Pending keeps its address when
            // the pool grows.
            slot = int16_t(m_pendingPool.size());
            m_pendingPool.push_back(std::make_unique<Pending>());
        }
        m_pendingSlot[pid] = slot;
    }
    Pending* p = m_pendingPool[size_t(slot)].get();
    p->pid = pid;
    p->total = -1;
    p->have = 0;
    p->packets = 1;
    p->counted = false;
    return p;
}

void CTableAnalysis::DropPending(uint16_t pid) {
    const int16_t slot = m_pendingSlot[pid];
    if (slot < 0) return;
    // The buffer stays allocated in the pool for the next section on whichever PID needs one.
    m_freeSlots.push_back(slot);
    m_pendingSlot[pid] = -1;
}

void CTableAnalysis::DropPendingSections() {
    for (int pid = 0; pid < kPids; ++pid) {
        if (m_pendingSlot[size_t(pid)] >= 0) DropPending(uint16_t(pid));
    }
}

// Section reassembly (ISO/IEC 13818-1 2.4.4.1: pointer_field, sections across packets).
void CTableAnalysis::Sections(Pass pass, ts::PacketView packet, size_t off, SectionRule rule, uint32_t scrambling,
                              uint32_t ruleArg) {
    // Discovery hands on complete sections only, since the readers parse whole tables.
    // Classification also hands on partial ones, because it has to assign every packet and not
    // just the one that ends a section.
    const bool classify = pass == Pass::Classification;
    const uint8_t* pkt = packet.Bytes().data();
    const uint16_t pid = packet.Pid();
    const uint8_t cc = packet.ContinuityCounter();
    if (packet.PayloadUnitStart()) {
        // The pointer must leave at least one byte in the packet: with the payload at 4, a pointer
        // of 182 puts the section at byte 187, while 183 gives 188 and is refused.
        if (off >= kPacket || off + 1 + pkt[off] >= kPacket) {
            if (classify) CountSimple(pid, EntryType::GHOST, 0, scrambling);
            return;
        }
        const size_t pointer = pkt[off];
        // The bytes before the pointer belong to the section begun earlier. It must be finished
        // and dropped before the loop below starts another, as a PID has room for one.
        if (Pending* pd = PendingFor(pid)) {
            // The classifier takes the bytes before the pointer only when they end the section exactly.
            const bool exact = pd->Append(pkt + off + 1, pointer) == pointer && pd->Complete();
            if (pd->Complete() && (exact || !classify)) {
                // If the start packet is still unclassified it is counted first; this also marks
                // the section as counted, which the delivery below then sees.
                if (classify) ClassifyDeferredStart(*pd, rule, scrambling, ruleArg);
                const Section s{pid, pd->tableId, true, !pd->counted, pd->data, pd->have};
                Deliver(pass, rule, s, scrambling, ruleArg);
            }
            DropPending(pid);
        }
        size_t pos = off + 1 + pointer;
        uint8_t previous = 0xFF;
        bool first = true;
        while (pos < kPacket) {
            const uint8_t tid = pkt[pos];
            if (tid == ts::kStuffingTableId) break;  // stuffing to the end of the packet
            bool countPacket = true;
            // A packet with several sections of one table id is counted once for that id, while
            // each section still counts. After a 4-byte header and the pointer, 183 bytes remain,
            // enough for 61 sections of 3 bytes, so 64 places suffice.
            for (int i = 0; i < m_packetTableIdCount; ++i) countPacket &= m_packetTableIds[size_t(i)] != tid;
            if (countPacket && m_packetTableIdCount < int(m_packetTableIds.size())) {
                m_packetTableIds[size_t(m_packetTableIdCount++)] = tid;
            }
            // Stays 0 when fewer than the 3 header bytes are left in the packet; the length is
            // then learned by Append from the next packet. A known total is at least 3, so the
            // loop always advances.
            size_t total = 0;
            if (pos + ts::kSectionHeaderBytes <= kPacket) {
                total = ts::SectionTotal(pkt + pos);
                // A section_length of 4094 or 4095 in the first section marks the packet as GHOST.
                if (classify && first && total - 3 >= 4094) {
                    CountSimple(pid, EntryType::GHOST, 0, scrambling);
                    return;
                }
            }
            if (total != 0 && pos + total <= kPacket) {
                Deliver(pass, rule, Section{pid, tid, countPacket, true, pkt + pos, total}, scrambling, ruleArg);
                pos += total;
                previous = tid;
                first = false;
                continue;
            }
            // The section runs past the packet, so nothing can follow it here and the loop ends
            // after storing it.
            Pending* pd = NewPending(pid);
            pd->tableId = tid;
            pd->cc = cc;
            pd->previousTableId = previous;
            pd->Append(pkt + pos, kPacket - pos);
            // A section that follows another in the same packet is not deferred: it is first
            // delivered with its next packet and counted when complete.
            if (classify && first) {
                pd->deferred = true;
                pd->startCountPacket = countPacket;
                ClassifyDeferredStart(*pd, rule, scrambling, ruleArg);
            }
            break;
        }
        return;
    }
    Pending* pd = PendingFor(pid);
    // A packet that does not continue the section is left out, but the section stays pending. A
    // repeated packet therefore does no damage: after counter 15 a second 15 is ignored and the
    // next 0 is accepted.
    if (!pd || cc != ((pd->cc + 1) & 0x0F)) {
        if (classify) CountUnused(pid, scrambling);
        return;
    }
    pd->cc = cc;
    pd->packets++;
    if (off < kPacket) pd->Append(pkt + off, kPacket - off);
    const bool complete = pd->Complete();
    if (classify) {
        ClassifyDeferredStart(*pd, rule, scrambling, ruleArg);
        // The start packet and this one must be counted in order, and neither can be until the
        // rule has the bytes it reads.
        if (pd->deferred) return;  // still too short to say what it is
    }
    if (classify || complete) {
        // Each continuation packet is passed on, but the section is counted only with the packet
        // that completes it, and not if its start was already classified.
        const Section s{pid, pd->tableId, true, complete && !pd->counted, pd->data, pd->have};
        if (complete) pd->counted = true;
        Deliver(pass, rule, s, scrambling, ruleArg);
    }
    if (complete) DropPending(pid);
}

// The first section of a start packet that runs past it is classified (and its start packet counted)
// as soon as the bytes the classification reads are there, never from a header cut short: the PAT's and
// PMT's version (and the PMT's program number), and on the ATSC base PID the rating region and
// current_next_indicator, lie within the first six bytes; the other rules go by PID and table_id alone.
void CTableAnalysis::ClassifyDeferredStart(Pending& pd, SectionRule rule, uint32_t scrambling, uint32_t ruleArg) {
    using R = SectionRule;
    const size_t reads = rule == R::Pat || rule == R::Pmt || rule == R::AtscBase ? 6 : 1;
    // A section that is complete with fewer than 6 bytes is classified as it is, since no more
    // bytes will come.
    if (!pd.deferred || (pd.have < reads && !pd.Complete())) return;
    pd.deferred = false;
    pd.counted = true;
    ClassifySection(rule, Section{pd.pid, pd.tableId, pd.startCountPacket, true, pd.data, pd.have}, scrambling,
                    ruleArg);
}

void CTableAnalysis::Deliver(Pass pass, SectionRule rule, const Section& s, uint32_t scrambling,
                             uint32_t ruleArg) {
    // From here on the pass is discovery, where the section is complete. Rules without a reader
    // are ignored.
    if (pass == Pass::Classification) {
        ClassifySection(rule, s, scrambling, ruleArg);
        return;
    }
    switch (rule) {
        case SectionRule::Pat: ReadPat(s); break;
        case SectionRule::PmtReader: ReadPmt(s); break;
        case SectionRule::Mgt: ReadMgt(s); break;
        case SectionRule::Dct: ReadDct(s); break;
        default: break;
    }
}

// ---- discovery pass -------------------------------------------------------------------------

void CTableAnalysis::TakePcrSample(ts::PacketView packet, int64_t index) {
    const uint16_t pid = packet.Pid();
    if (!m_pcrPid[pid]) return;
    const double pcr = double(packet.Pcr());
    for (ProgramRecord& p : m_programs) {
        if (p.pcrPid != pid) continue;
        if (p.firstPcrIndex < 0) {
            p.firstPcr = pcr;
            p.firstPcrIndex = index;
            continue;
        }
        // A value below the first after a later one: the clock wrapped or jumped, measure anew
        // from the last sample. Without a last sample there is nothing to restart from.
        if (p.lastPcrIndex >= 0 && pcr < p.firstPcr && p.firstPcr > p.lastPcr) {
            p.firstPcr = p.lastPcr;
            p.firstPcrIndex = p.lastPcrIndex;
        }
        p.lastPcr = pcr;
        p.lastPcrIndex = index;
    }
}

void CTableAnalysis::DiscoverPacket(std::span<const uint8_t> unit, int64_t index) {
    if (unit.size() < ts::kPacketSize) return;
    const ts::PacketView packet(unit);
    const uint8_t* pkt = unit.data();
    m_lastDiscoveryIndex = index;
    m_packetTableIdCount = 0;
    const uint16_t pid = packet.Pid();
    if (packet.FieldControl() == ts::AdaptationFieldControl::Reserved) return;
    // Samples are taken before the payload check because a packet may carry a PCR in its
    // adaptation field and have no payload.
    if (packet.HasPcr()) TakePcrSample(packet, index);
    const size_t off = packet.PayloadOffset();
    if (off >= kPacket) return;
    if (pid == ts::kNullPid || pid == ts::kCatPid) return;
    // Nothing else can be interpreted until the PAT has named the PMT PIDs. Once it is read, this
    // branch is never entered again, so the NIT entry below is made at most once.
    if (!m_haveProgramList) {
        if (pid != ts::kPatPid) return;
        Sections(Pass::Discovery, packet, off, SectionRule::Pat);
        if (m_standard != ts::StreamType::Dvb && m_standard != ts::StreamType::Arib && m_nitPid >= 0 && m_haveProgramList) {
            Enter(uint16_t(m_nitPid), EntryType::NIT, 255, 255, 0, int16_t(m_patIndex));
        }
        return;
    }
    if (m_pmtPidUnread[pid]) {
        Sections(Pass::Discovery, packet, off, SectionRule::PmtReader);
        // EnterProgram is kept apart from ReadPmt, which only fills the record. The entered flag
        // stops a program from being entered twice when several share the PID.
        for (ProgramRecord& p : m_programs) {
            if (p.pmtVersion != 255 && !p.entered) EnterProgram(p);
        }
        return;
    }
    if (m_standard == ts::StreamType::Atsc) {
        // Only an MGT that starts in this packet is read: continuation packets are not looked at.
        if (pid != 0x1FFB || m_mgtRead || !packet.PayloadUnitStart()) return;
        const size_t at = off + 1 + pkt[off];
        if (at >= kPacket || pkt[at] != 0xC7) return;
        // The entry is made as soon as an MGT is seen, before it is read, because ReadMgt needs
        // its index as parent.
        if (m_mgtIndex == 0) {
            const uint8_t version = at + 5 < kPacket ? ts::SectionVersion(pkt + at) : 255;
            m_mgtIndex = Enter(0x1FFB, EntryType::MGT, 0xC7, version, -1, 0);
        }
        Sections(Pass::Discovery, packet, off, SectionRule::Mgt);
        return;
    }
    if (m_standard == ts::StreamType::Arib && pid == 0x17 && !m_dctRead) {
        Sections(Pass::Discovery, packet, off, SectionRule::Dct);
    }
}

bool CTableAnalysis::DiscoveryComplete() const {
    if (!m_haveProgramList || m_programs.empty()) return false;
    for (const ProgramRecord& p : m_programs) {
        if (p.pmtVersion == 255) return false;
        // A last sample exists only after a second PCR, and a rate needs two. A program without a
        // PCR PID so far has already failed the version test.
        if (p.pcrPid >= 0 && p.lastPcrIndex < 0) return false;  // 0x1FFF never gets one
    }
    if (m_standard == ts::StreamType::Atsc && !m_mgtRead) return false;
    if (m_standard == ts::StreamType::Arib && !m_dctRead) return false;
    return true;
}

// program_association_section, ISO/IEC 13818-1 2.4.4.3.
void CTableAnalysis::ReadPat(const Section& sec) {
    if (m_haveProgramList || sec.tableId != 0x00) return;
    const ByteView s(sec.data, sec.size);
    const uint16_t length = s.len12(1);
    // section_length covers 5 header bytes, 4 bytes per program and a 4-byte CRC. A length of 17
    // gives (17 - 9) / 4 = 2 programs, at bytes 8 and 12.
    if (length < 9 || length > 1021 || (length - 9) / 4 < 1) return;
    const size_t count = (length - 9) / 4;
    m_tsId = s.u16(3);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t number = s.u16(8 + 4 * i);
        const uint16_t pid = s.pid(10 + 4 * i);
        // Program number 0 carries the NIT PID instead of a PMT PID, so it makes no program
        // record.
        if (number == 0) {
            m_nitPid = pid;
            continue;
        }
        ProgramRecord p;
        p.pmtPid = pid;
        p.programNumber = number;
        m_programs.push_back(p);
    }
    // Reads past the data are noticed once, after the loop. Everything taken from this PAT is
    // undone so that a later one can be read from a clean state.
    if (s.overrun()) {
        m_programs.clear();
        m_tsId = m_nitPid = -1;
        return;
    }
    m_haveProgramList = true;
    m_patIndex = Enter(0, EntryType::PAT, 0x00, VersionOf(s), 0, 0);
    for (const ProgramRecord& p : m_programs) {
        Enter(p.pmtPid, EntryType::PMT, 0x02, 255, int16_t(p.programNumber), int16_t(m_patIndex));
        m_pmtPidUnread[p.pmtPid] = 1;
    }
}

// TS_program_map_section, ISO/IEC 13818-1 2.4.4.8; CA_descriptor 2.6.16.
void CTableAnalysis::ReadPmt(const Section& sec) {
    if (sec.tableId != 0x02) return;
    const ByteView s(sec.data, sec.size);
    const uint16_t length = s.len12(1);
    if (length < 9 || length > 1021 || sec.size < size_t(length) + 3) return;
    const uint16_t number = s.u16(3);
    auto it = std::find_if(m_programs.begin(), m_programs.end(), [&](const ProgramRecord& p) {
        // Only a program not read yet matches, so repeats of a PMT change nothing.
        return p.pmtPid == sec.pid && p.programNumber == number && p.pmtVersion == 255;
    });
    if (it == m_programs.end()) return;
    ProgramRecord& p = *it;
    // A section_length of 23 gives end = 22: two streams without descriptors fill bytes 12 to 21
    // and the CRC starts at 22.
    const size_t end = size_t(length) + 3 - 4;  // up to the CRC
    auto readCa = [&](size_t from, size_t to, int& count, std::array<uint16_t, kMaxCaPids>& pids) {
        for (size_t d = from; d + 2 <= to;) {
            const uint8_t tag = s.u8(d), len = s.u8(d + 1);
            // CA PIDs beyond kMaxCaPids are dropped, but the walk goes on.
            if (tag == 0x09 && len >= 4 && d + 6 <= to && count < kMaxCaPids) pids[size_t(count++)] = s.pid(d + 4);
            d += 2 + size_t(len);
        }
    };
    p.pcrPid = s.pid(8);
    p.pcrOnEs = false;
    p.pmtVersion = VersionOf(s);
    // Clamped so that an oversized program_info_length cannot carry the descriptor walk into the
    // CRC.
    const size_t infoEnd = std::min(end, 12 + size_t(s.len12(10)));
    p.caCount = 0;
    readCa(12, infoEnd, p.caCount, p.caPids);
    p.streams.clear();
    for (size_t pos = infoEnd; pos + 5 <= end;) {
        const size_t next = pos + 5 + s.len12(pos + 3);
        // A stream entry whose descriptors would pass the end stops the loop; the streams before
        // it are kept.
        if (next > end) break;
        EsRecord es;
        es.streamType = s.u8(pos);
        es.pid = s.pid(pos + 1);
        readCa(pos + 5, next, es.caCount, es.caPids);
        if (es.pid == p.pcrPid) p.pcrOnEs = true;
        p.streams.push_back(es);
        pos = next;
    }
    if (p.pcrPid != 0x1FFF) m_pcrPid[p.pcrPid] = 1;
    // Several programs may have their PMTs on one PID, so it stays marked until the last of them
    // is read.
    m_pmtPidUnread[sec.pid] = 0;
    for (const ProgramRecord& q : m_programs) {
        if (q.pmtPid == sec.pid && q.pmtVersion == 255) m_pmtPidUnread[sec.pid] = 1;
    }
}

void CTableAnalysis::EnterProgram(ProgramRecord& p) {
    using namespace EntryType;
    // The PMT entry normally exists since ReadPat; this call gets its index as parent for the
    // program's entries. Program-level CA PIDs go under the PMT, stream-level ones under their
    // stream.
    const int16_t pmt = int16_t(Enter(p.pmtPid, PMT, 0x02, p.pmtVersion, int16_t(p.programNumber),
                                      int16_t(m_patIndex)));
    for (int i = 0; i < p.caCount; ++i) Enter(p.caPids[size_t(i)], ECM_SECT, 255, 255, -1, pmt);
    for (const EsRecord& es : p.streams) {
        const uint16_t type = MapStreamType(es.streamType, m_standard);
        const int16_t e = int16_t(Enter(es.pid, type, 255, 255, -1, pmt));
        if (m_standard == ts::StreamType::Atsc && es.streamType == 0x85) {
            if (m_atscByPid[es.pid] < 0) m_atscByPid[es.pid] = int16_t(m_atscTables.size());
            // The last field holds the PMT's entry index here, unlike the records from ReadMgt,
            // which store a table type there. m_atscByPid keeps the first record of the PID.
            m_atscTables.push_back({es.pid, PIT, uint32_t(pmt)});
        }
        for (int i = 0; i < es.caCount; ++i) Enter(es.caPids[size_t(i)], ECM_SECT, 255, 255, -1, e);
    }
    if (p.pcrPid != 0x1FFF) Enter(uint16_t(p.pcrPid), PCR, 255, 255, -1, pmt);
    p.entered = true;
}

// master_guide_table_section, ATSC A/65 6.2.
void CTableAnalysis::ReadMgt(const Section& sec) {
    if (m_mgtRead || sec.tableId != 0xC7) return;
    const ByteView s(sec.data, sec.size);
    const size_t end = sec.size >= 4 ? sec.size - 4 : 0;  // up to the CRC
    const uint16_t tables = s.u16(9);
    size_t pos = 11;
    // The table count is not relied on alone: the loop also stops when a fixed 11-byte record
    // would reach the CRC.
    for (uint16_t t = 0; t < tables; ++t) {
        if (pos + 11 > end) break;
        const uint16_t tableType = s.u16(pos);
        const uint16_t pid = s.pid(pos + 2);
        // Table types outside the ranges below stay GHOST with table id 255. Type 0x104, for
        // example, becomes ATSC_EIT with table id 0xCB and keeps 0x104 as extra.
        uint16_t type = EntryType::GHOST;
        uint8_t tid = 255;
        if (tableType <= 1) type = EntryType::TVCT, tid = 0xC8;
        else if (tableType <= 3) type = EntryType::CVCT, tid = 0xC9;
        else if (tableType == 4) type = EntryType::CETT, tid = 0xCC;
        else if (tableType >= 0x100 && tableType <= 0x17F) type = EntryType::ATSC_EIT, tid = 0xCB;
        else if (tableType >= 0x200 && tableType <= 0x27F) type = EntryType::EETT, tid = 0xCC;
        else if (tableType >= 0x301 && tableType <= 0x3FF) type = EntryType::RRT, tid = 0xCA;
        Enter(pid, type, tid, 255, -1, int16_t(m_mgtIndex), tableType);
        if (m_atscByPid[pid] < 0) m_atscByPid[pid] = int16_t(m_atscTables.size());
        m_atscTables.push_back({pid, type, tableType});
        pos += 11 + s.len12(pos + 9);
    }
    m_mgtRead = true;
}

// download_control_section, ARIB STD-B21 12.2 (DL_PID and ECM_PID of each transport stream).
void CTableAnalysis::ReadDct(const Section& sec) {
    if (m_dctRead || sec.tableId != 0xC0) return;
    const ByteView s(sec.data, sec.size);
    m_dctIndex = Enter(0x17, EntryType::DCT, 0xC0, VersionOf(s), -1, 0);
    // Set before the length is checked, so a DCT without records also lets discovery complete.
    m_dctRead = true;
    const size_t total = size_t(s.len12(1)) + 3;
    if (total <= 13) return;
    // 13 is 9 header bytes plus the CRC. A section_length of 26 gives total 29 and 16 remaining:
    // two 8-byte records, at 9 and 17.
    size_t remaining = total - 13;
    for (size_t pos = 9; remaining >= 8 && s.has(pos, 8);) {
        const uint16_t dlPid = s.pid(pos + 2);
        const uint16_t ecmPid = s.pid(pos + 4);
        const size_t record = 8 + s.len12(pos + 6);
        Enter(dlPid, EntryType::DLT, 255, 255, -1, int16_t(m_dctIndex));
        Enter(ecmPid, EntryType::ECM_SECT, 255, 255, -1, int16_t(m_dctIndex));
        // Also keeps the unsigned subtraction below from wrapping when a record claims more than
        // is left.
        if (remaining <= record) break;
        remaining -= record;
        pos += record;
    }
}

double CTableAnalysis::PcrRate(uint16_t packetSize) const {
    for (const ProgramRecord& p : m_programs) {
        // The first program with two samples decides; if its span is not positive the result is -1
        // and no other program is tried.
        if (p.firstPcrIndex < 0 || p.lastPcrIndex < 0) continue;
        const double d = p.lastPcr - p.firstPcr;
        if (d <= 0) return -1.0;
        // 216 is 8 bits times 27 PCR ticks per microsecond, which gives Mbit/s. 1000 packets of
        // 188 bytes over 1,350,000 ticks (50 ms) give 30.08.
        return double(p.lastPcrIndex - p.firstPcrIndex) * packetSize * 216.0 / d;
    }
    return -1.0;
}

}  // namespace orbitrax::analysis
