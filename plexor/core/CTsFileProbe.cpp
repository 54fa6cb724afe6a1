/*
 * Reads a TS file just far enough to fill a TsFileFacts for it. Both probes first let OpenGrid
 * find the packet size and first sync byte. ProbePlainTs then feeds packets to CPlainScan, which
 * follows the PAT to the PMTs and these to the PCRs, and works out rate, PCR references and
 * low-quality PIDs. ProbeSTmcc takes its facts from the bytes behind the 188 of a super-frame's
 * first packet instead. Each works on a local copy and writes the caller's facts only on success.
 */
#include "plexor/core/CTsFileProbe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "plexor/core/CPlexorFile.h"
#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "plexor/core/TsFields.h"

namespace plexor {

namespace {

constexpr size_t kHeadBytes = 53248;
// As many positions as the largest packet size, so one packet start falls within them whatever the
// offset. The farthest check is at 207 + 4 * 208 = 1039, well inside the head.
constexpr size_t kSyncPositions = 208;
constexpr int kSyncRun = 5;
constexpr uint16_t kGridSizes[] = {188, 204, 208};
constexpr size_t kBlockPackets = 288;
constexpr uint32_t kSTmccSearchPackets = 768;
constexpr int kBasicInfoAt = 188;
constexpr uint16_t kLqCompanionPids[] = {0x0000, 0x0001, 0x0010};  // PAT, CAT, NIT

// Gathers PSI sections of one PID across packets (ISO/IEC 13818-1 2.4.4.2 pointer field).
class CSectionCollector {
public:
    // Feeds one packet's payload; calls `done` with each complete section.
    template <class Done>
    void Feed(const uint8_t* pkt, Done done) {
        const int at = tsf::PayloadOffset(pkt);
        if (at < 0) return;
        const uint8_t* pay = pkt + at;
        size_t len = size_t(tsf::kTsPacket - at);
        if (tsf::PayloadUnitStart(pkt)) {
            const size_t pointer = pay[0];
            // A pointer beyond the payload makes the packet useless, and what was gathered so far
            // can no longer be completed.
            if (pointer + 1 > len) {
                m_buf.clear();
                return;
            }
            // The end of a section begun earlier, then new sections.
            if (!m_buf.empty()) Append(pay + 1, pointer, done);
            // Whatever is still incomplete is dropped, so that the buffer begins exactly at a
            // section header when the new sections are added.
            m_buf.clear();
            m_started = true;
            pay += 1 + pointer;
            len -= 1 + pointer;
        } else if (!m_started) {
            // Before the first unit start, the payload is the middle of a section whose header was
            // not seen.
            return;
        }
        Append(pay, len, done);
    }

private:
    template <class Done>
    void Append(const uint8_t* data, size_t len, Done done) {
        m_buf.insert(m_buf.end(), data, data + len);
        // One payload can complete several sections, and one section can span packets. With a
        // 3-byte header and a section length of 200, the total is 203: a first packet holding 183
        // bytes returns to wait, and the next supplies the other 20. The pointer given to `done`
        // refers to this buffer and is valid only during the call.
        for (;;) {
            if (m_buf.empty() || m_buf[0] == 0xFF) {  // stuffing ends the packet's sections
                m_buf.clear();
                return;
            }
            if (m_buf.size() < size_t(tsf::kSectionHeader)) return;
            const size_t total = tsf::kSectionHeader + tsf::SectionLength(m_buf.data());
            if (m_buf.size() < total) return;
            done(m_buf.data(), total);
            m_buf.erase(m_buf.begin(), m_buf.begin() + ptrdiff_t(total));
        }
    }

    std::vector<uint8_t> m_buf;
    bool m_started = false;
};

struct Program {
    uint16_t number = 0;
    uint16_t pmtPid = 0;
    // Stays -1 until the PMT of the program has been read; PCRs seen before that are passed over.
    int pcrPid = -1;
    std::vector<std::pair<uint32_t, uint64_t>> samples;  // first and last (packet index, PCR)
};

class CPlainScan {
public:
    // One packet (its first 188 bytes) at index `n` from the first sync byte.
    void Packet(const uint8_t* p, uint32_t n) {
        if (p[0] != tsf::kSyncByte) return;
        const uint16_t pid = tsf::Pid(p);
        if (pid == 0x0000) {
            m_pat.Feed(p, [this](const uint8_t* s, size_t len) { Pat(s, len); });
        }
        for (auto& prog : m_programs) {
            if (pid == prog.pmtPid) {
                m_pmts[pid].Feed(p, [this](const uint8_t* s, size_t len) { Pmt(s, len); });
                // Programs may share a PMT PID. The packet must enter the collector once only, and
                // Pmt finds the program by the number in the section.
                break;
            }
        }
        if (tsf::HasPcr(p)) {
            for (auto& prog : m_programs) {
                if (prog.pcrPid != pid) continue;
                const std::pair<uint32_t, uint64_t> sample{n, tsf::ReadPcr(p)};
                // The first sample stays and the second is replaced by each later one, which
                // widens the span the rate is measured over. There is no break, since programs can
                // share a PCR PID.
                if (prog.samples.size() < 2) prog.samples.push_back(sample);
                else prog.samples[1] = sample;
            }
        }
    }
    // Every program has a PCR sample and one has two.
    bool Enough() const {
        // A program that never shows a PCR keeps this false, and the scan then runs to the end of
        // the file.
        if (m_programs.empty()) return false;
        bool two = false;
        for (const auto& prog : m_programs) {
            if (prog.samples.empty()) return false;
            two = two || prog.samples.size() >= 2;
        }
        return two;
    }
    // Uses f.packetSize, so the grid must have been found before.
    void Result(TsFileFacts& f) const {
        f.tsId = m_tsId;
        std::set<uint16_t> lq(m_lqPids.begin(), m_lqPids.end());
        // The PIDs needed to decode at all join the list only when some stream is low quality;
        // otherwise it stays empty. The set removes duplicates and sorts.
        if (!lq.empty()) {
            lq.insert(std::begin(kLqCompanionPids), std::end(kLqCompanionPids));
            for (const auto& prog : m_programs) {
                lq.insert(prog.pmtPid);
                if (prog.pcrPid >= 0) lq.insert(uint16_t(prog.pcrPid));
            }
            lq.insert(m_caPids.begin(), m_caPids.end());
        }
        f.lqPids.assign(lq.begin(), lq.end());
        f.pcrRefs.clear();
        for (const auto& prog : m_programs) {
            if (prog.samples.empty()) continue;
            const bool known = std::any_of(f.pcrRefs.begin(), f.pcrRefs.end(),
                                           [&prog](const CPcrObject& r) { return r.m_pid == prog.pcrPid; });
            // One reference per PCR PID is enough, even when several programs use it.
            if (!known) f.pcrRefs.push_back(CPcrObject{uint16_t(prog.pcrPid), prog.samples[0].first, prog.samples[0].second, 0});
        }
        f.rateMbps = 27.0;
        for (const auto& prog : m_programs) {
            if (prog.samples.size() < 2) continue;
            const auto& [i0, pcr0] = prog.samples[0];
            const auto& [i1, pcr1] = prog.samples[1];
            // A PCR that has wrapped or jumped back gives no usable span, so the next program is
            // tried; if none serves, the rate stays at 27.
            if (pcr1 <= pcr0 || i1 <= i0) continue;
            // Bytes over 27 MHz periods, in Mbps counted in 204-byte packets.
            const double mbps = double(i1 - i0) * f.packetSize * 216.0 / double(pcr1 - pcr0);
            // For 1000 packets of 188 bytes over 1632000 periods, the line above gives about
            // 24.88, and scaling by 204 / 188 makes it 27. The factor 216 is 8 bits times 27 MHz.
            f.rateMbps = mbps * 204.0 / f.packetSize;
            break;
        }
    }

private:
    void Pat(const uint8_t* s, size_t len) {
        // A section shorter than 12 bytes cannot hold the 8 header bytes and the CRC, and the
        // check keeps len - 4 from wrapping. Once programs are known, later PATs are ignored, so
        // the list does not grow twice.
        if (s[0] != tsf::kPatTableId || len < 12 || !m_programs.empty()) return;
        m_tsId = tsf::Be16(s + 3);
        for (size_t at = 8; at + 4 <= len - 4; at += 4) {
            const uint16_t number = tsf::Be16(s + at);
            if (number == 0) continue;  // the network PID
            Program prog;
            prog.number = number;
            prog.pmtPid = tsf::Pid13(s + at + 2);
            m_programs.push_back(prog);
        }
    }
    void Pmt(const uint8_t* s, size_t len) {
        if (s[0] != tsf::kPmtTableId || len < 16) return;
        const uint16_t number = tsf::Be16(s + 3);
        auto prog = std::find_if(m_programs.begin(), m_programs.end(), [number](const Program& p) { return p.number == number; });
        // Only the first PMT of a program counts; repeats would add the same PIDs again.
        if (prog == m_programs.end() || prog->pcrPid >= 0) return;
        prog->pcrPid = tsf::Pid13(s + 8);
        const size_t end = len - 4;  // the CRC
        size_t at = 12;
        // Lengths in the section are cut to its end, so a wrong one cannot lead the reading past
        // the buffer or into the CRC.
        const size_t infoEnd = std::min(end, at + tsf::Length12(s + 10));
        // At program level only CA PIDs are gathered; the null pointer leaves the quality
        // descriptor out.
        Descriptors(s, at, infoEnd, nullptr);
        at = infoEnd;
        while (at + 5 <= end) {
            const uint16_t es = tsf::Pid13(s + at + 1);
            const size_t esEnd = std::min(end, at + 5 + tsf::Length12(s + at + 3));
            // A stream without the hierarchical descriptor is not listed as low quality.
            bool lowQuality = false;
            Descriptors(s, at + 5, esEnd, &lowQuality);
            if (lowQuality) m_lqPids.push_back(es);
            at = esEnd;
        }
    }
    void Descriptors(const uint8_t* s, size_t at, size_t end, bool* lowQuality) {
        while (at + 2 <= end) {
            const uint8_t tag = s[at];
            const size_t len = s[at + 1];
            if (at + 2 + len > end) return;
            const uint8_t* d = s + at + 2;
            if (tag == tsf::kCaDescriptor && len >= 4) m_caPids.push_back(tsf::Pid13(d + 2));
            // A cleared lowest bit marks the low-quality stream.
            if (tag == tsf::kHierarchicalTransmissionDescriptor && len >= 1 && lowQuality) *lowQuality = (d[0] & 1) == 0;
            at += 2 + len;
        }
    }

    CSectionCollector m_pat;
    // One collector for each PID, since sections on different PIDs arrive interleaved and must not
    // mix.
    std::map<uint16_t, CSectionCollector> m_pmts;
    std::vector<Program> m_programs;
    std::vector<uint16_t> m_lqPids;
    std::vector<uint16_t> m_caPids;
    uint16_t m_tsId = 0;
};

// Opens the file, reads its head and finds its packet grid; 0, or an error with the message shown.
int OpenGrid(const std::string& path, CPlexorFile& file, TsFileFacts& f, IPlexorUi& ui) {
    // Asking for the status first lets a missing file get a different message from one that exists
    // but cannot be opened, or that is no regular file, such as a directory.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kFileNotFound, path));
        return kErrFileNotOpen;
    }
    if (!S_ISREG(st.st_mode) || !file.OpenRead(path)) {
        ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kErrFileNotOpen, path));
        return kErrFileNotOpen;
    }
    f.fileSize = uint64_t(st.st_size);
    std::vector<uint8_t> head(kHeadBytes);
    const long long got = file.ReadAt(0, head.data(), head.size());
    // A failed read leaves an empty head, which then ends as a missing sync byte.
    head.resize(got > 0 ? size_t(got) : 0);
    if (!FindPacketGrid(head.data(), head.size(), kSyncPositions, f.packetSize, f.startOffset)) {
        ui.ShowMessage(BoxKind::Error, msg::kNoSyncByte);
        return kErrCannotRead;
    }
    return kOk;
}

}  // namespace

// Accepts the first position from which five sync bytes follow at one spacing, so a stray sync
// value in the data is unlikely to pass. For a start of 10 and 204-byte packets these are bytes
// 10, 214, 418, 622 and 826. A file with fewer than five packets is not recognised, and the
// outputs are then left untouched.
bool FindPacketGrid(const uint8_t* data, size_t size, size_t positions, uint16_t& packetSize, uint32_t& start) {
    for (size_t p = 0; p < std::min(size, positions); ++p) {
        if (data[p] != tsf::kSyncByte) continue;
        for (uint16_t s : kGridSizes) {
            int run = 0;
            while (run < kSyncRun && p + size_t(run) * s < size && data[p + size_t(run) * s] == tsf::kSyncByte) ++run;
            if (run == kSyncRun) {
                packetSize = s;
                start = static_cast<uint32_t>(p);
                return true;
            }
        }
    }
    return false;
}

int ProbePlainTs(const std::string& path, TsFileFacts& facts, IPlexorUi& ui) {
    CPlexorFile file;
    TsFileFacts f;
    if (int rc = OpenGrid(path, file, f, ui); rc != kOk) return rc;
    CPlainScan scan;
    std::vector<uint8_t> block(kBlockPackets * f.packetSize);
    uint64_t pos = f.startOffset;
    uint32_t n = 0;
    bool readError = false;
    while (!scan.Enough()) {
        const long long got = file.ReadAt(pos, block.data(), block.size());
        if (got < 0) {
            readError = true;
            break;
        }
        const size_t packets = size_t(got) / f.packetSize;
        // The index advances for a packet without a sync byte too, so the distance between two PCR
        // samples stays true to the file.
        for (size_t i = 0; i < packets && !scan.Enough(); ++i) scan.Packet(&block[i * f.packetSize], n++);
        // A short read is taken as the end of the file. After a full block, pos is still on a
        // packet boundary, because the block holds whole packets.
        if (size_t(got) < block.size()) break;
        pos += size_t(got);
    }
    if (readError) {
        // Go on with what the head told, if the user wants.
        if (!ui.AskOkCancel(msg::kIsThisTs)) return kErrCancelled;
        f.tsId = 0;
    } else {
        scan.Result(f);
    }
    // The rate as the editor shows it, six decimals, as a fraction of 27 Mbps.
    f.rate = RateFraction{};
    // A measured 24.8823529 becomes 24.882353 before it is made a fraction; at exactly 27 the
    // default fraction stays.
    if (f.rateMbps != 27.0) RateFromDecimal(std::round(f.rateMbps * 1e6) / 1e6, f.rate);
    facts = f;
    return kOk;
}

int ProbeSTmcc(const std::string& path, TsFileFacts& facts, IPlexorUi& ui) {
    CPlexorFile file;
    TsFileFacts f;
    if (int rc = OpenGrid(path, file, f, ui); rc != kOk) return rc;
    // The information read below starts at byte 188 of the packet, which a 188-byte packet does
    // not have.
    if (f.packetSize == 188) {
        ui.ShowMessage(BoxKind::Error, msg::kPacket188);
        return kErrRefused;
    }
    if (f.packetSize == 208 && !ui.AskOkCancel(msg::kPacket208)) return kErrCancelled;

    // The first packet that starts a super-frame (bits 0 and 1 of its byte 188) within 768 packets.
    std::vector<uint8_t> area(size_t(kSTmccSearchPackets) * f.packetSize);
    const long long got = file.ReadAt(f.startOffset, area.data(), area.size());
    const size_t packets = got > 0 ? size_t(got) / f.packetSize : 0;
    for (size_t i = 0; i < packets; ++i) {
        const uint8_t* b = &area[i * f.packetSize + kBasicInfoAt];
        if ((b[0] & 0x03) != 0x03) continue;
        // The start moves on to this packet, so that data is taken from a super-frame boundary.
        f.startOffset += static_cast<uint32_t>(i * f.packetSize);
        f.upLink = static_cast<uint8_t>(b[0] >> 4);
        f.switchOn = (b[0] >> 3) & 1;
        const uint64_t modes = (uint64_t(b[1]) << 32) | (uint64_t(b[2]) << 24) | (uint64_t(b[3]) << 16) |
                               (uint64_t(b[4]) << 8) | b[5];
        for (int l = 0; l < 2; ++l) {
            // Each layer takes 10 bits from the top of the 40: 4 for the mode and 6 for the slots.
            // The shifts are 30 and 20, so leading bits 0111 010100 give layer 0 mode 7 with 20
            // slots.
            const int shift = 40 - 10 * (l + 1);
            f.layers[l] = CTsLayer{int32_t((modes >> (shift + 6)) & 0xF), uint32_t((modes >> shift) & 0x3F)};
        }
        // An empty second layer gets the unused code, whatever mode its bits held.
        if (f.layers[1].m_slots == 0) f.layers[1] = CTsLayer{kModeUnused, 0};
        f.contractSlots = static_cast<uint16_t>(f.layers[0].m_slots + f.layers[1].m_slots);
        f.tsId = static_cast<uint16_t>((b[6] << 8) | b[7]);
        f.rate = RateFromSlots(f.contractSlots);
        f.rateMbps = f.contractSlots * kSlotMbps;
        facts = f;
        return kOk;
    }
    // A failed read and a file with no complete packet after the start end here too, as no packet
    // was examined.
    ui.ShowMessage(BoxKind::Error, msg::kNoSuperFrameIndicator);
    return kErrCannotRead;
}

}  // namespace plexor
