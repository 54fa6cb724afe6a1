/*
 * Finds out what kind of stream a file holds and at what rate it runs. AnalyzeFile probes the
 * file, runs the two table passes where the format has tables, then sets format and rate and
 * decodes any TMCC. The steps share one reader, so each pass rewinds it first. The PCR rate
 * depends on the finished table passes, which supply the program and its PCR range.
 */
#include "orbitrax/analysis/CStreamAnalysis.h"

#include <limits>
#include <span>

#include "orbitrax/analysis/PcrRuns.h"
#include "orbitrax/analysis/TmccDecode.h"
#include "orbitrax/analysis/TsProbe.h"

namespace orbitrax::analysis {

namespace {

constexpr int kMtmccFrameUnits = 48;
constexpr int kMtmccFrames = 8;

}  // namespace

double PcrRunRateOf(PacketReader& reader, const CTableAnalysis& tables) {
    const uint16_t size = reader.PacketSize();
    const double whole = tables.PcrRate(size);
    // The program the rate is taken from: the first in PAT order with two PCR samples.
    const ProgramRecord* program = nullptr;
    // Both indices are -1 until a PCR has been seen, so programs without one are skipped.
    for (const ProgramRecord& p : tables.Programs()) {
        if (p.firstPcrIndex >= 0 && p.lastPcrIndex >= 0) {
            program = &p;
            break;
        }
    }
    if (!program || reader.Rewind() < 0) return whole;
    PcrRunRate runs;
    const uint8_t* unit = nullptr;
    // Reads no further than the last PCR the table passes recorded. Every unit advances the index,
    // whatever its PID, because the runs are measured in unit positions.
    for (int64_t index = 0; index <= program->lastPcrIndex; ++index) {
        if (reader.NextPacket(&unit) <= 0) break;
        const ts::PacketView packet(std::span<const uint8_t>(unit, ts::kPacketSize));
        if (packet.Pid() == program->pcrPid && packet.HasPcr())
            runs.Add(index, packet.Pcr(), packet.Discontinuity());
    }
    // PCRs that never come within 100 ms of each other form no run: the span is all there is.
    return runs.Ticks() > 0 ? runs.RateMbps(size) : whole;
}

int RunTablePasses(PacketReader& reader, CTableAnalysis& tables, int minimumPackets) {
    if (reader.Rewind() < 0) return kErrRead;
    const uint8_t* unit = nullptr;
    int64_t index = 0;
    while (index < CTableAnalysis::kPassPackets) {
        const int got = reader.NextPacket(&unit);
        if (got < 0) return got;
        if (got == 0) break;
        tables.DiscoverPacket(std::span<const uint8_t>(unit, reader.PacketSize()), index++);
        // Discovery may stop early, but only after more than minimumPackets units; a file that
        // ends sooner is no error either.
        if (index > minimumPackets && tables.DiscoveryComplete()) break;
    }
    // The next pass starts again at the first unit, so a section left half collected here must not
    // be continued with its packets.
    tables.DropPendingSections();
    if (reader.Rewind() < 0) return kErrRead;
    for (index = 0; index < CTableAnalysis::kPassPackets; ++index) {
        const int got = reader.NextPacket(&unit);
        if (got < 0) return got;
        if (got == 0) break;
        tables.ClassifyPacket(std::span<const uint8_t>(unit, reader.PacketSize()), index);
    }
    return 0;
}

int CStreamAnalysis::AnalyzeFile(const std::string& path, int64_t fileLength, ts::StreamType standard) {
    PacketReader reader;
    if (reader.Open(path) < 0) return kErrOpen;
    const bool arib = standard == ts::StreamType::Arib;
    // Work is done on copies and stored only at the end, so a failed call leaves the previous
    // summary in place. Fields that no step below sets keep their earlier values.
    AnalysisSummary s = m_summary;
    IsdbtInfo isdbt = m_isdbt;
    TmccSummary tmcc = m_tmcc;
    const ProbeResult probe = ProbeReader(reader, arib, arib, s, isdbt);
    if (probe.code < 0) return probe.code;

    uint64_t count = 0;
    if (probe.code != kProbeNoPacketSize && fileLength > s.startOffset) {
        // Whole units only: 1000000 bytes from offset 100 in units of 188 give 999900 / 188 =
        // 5318, and the remainder is dropped.
        count = uint64_t(fileLength - s.startOffset) / s.packetSize;
    }
    s.packetCount = uint32_t(std::min<uint64_t>(count, std::numeric_limits<uint32_t>::max()));
    uint32_t rateNum = 0, rateDen = 0;
    int r = 0;

    m_tables.EndAnalysis();
    const int iipPid = probe.code == kProbeIsdbt ? isdbt.iipPid : -1;
    // 192-byte units are partial TS whatever else the probe saw, and have tables.
    const bool partial = probe.code != kProbeNoPacketSize && s.packetSize == 192;
    if (partial || (probe.code != kProbeNoPacketSize && probe.code != kProbeMtmcc)) {
        m_tables.BeginAnalysis(standard, iipPid);
        r = RunTablePasses(reader, m_tables);
        if (r < 0) {
            m_tables.EndAnalysis();
            return r;
        }
    }
    if (partial) {
        s.format = ts::StreamType::PartialTs;
        s.rate = PcrRunRateOf(reader, m_tables);
    } else if (probe.code == kProbeTs) {
        s.format = standard;
        s.rate = PcrRunRateOf(reader, m_tables);
    } else if (probe.code == kProbeMtmcc) {
        s.format = ts::StreamType::MTmcc;
        s.rate = kMtmccRate;
        r = DecodeMtmcc(reader, s, tmcc);
    } else if (probe.code == kProbeStmcc) {
        s.format = ts::StreamType::STmcc;
        s.rate = probe.stmccPeriod * kStmccSlotRate;
        r = DecodeStmcc(reader, s, tmcc);
    } else if (probe.code == kProbeNoPacketSize) {
        s.format = ts::StreamType::NonTs;
        s.rate = 27.0;
        // A unit size of 1 at offset 0 treats the file as plain bytes; packetCount is already 0
        // here.
        s.packetSize = 1;
        s.startOffset = 0;
    } else if (probe.code == kProbeIsdbt) {
        s.format = ts::StreamType::IsdbT;
        rateNum = 2048;
        rateDen = 1701;
        // 27 * 2048 / 1701 is about 32.51 Mbit/s; the two smaller numerators give about 8.13 and
        // 2.03 Mbit/s.
        if (isdbt.tmccIdentifier == 3) rateNum = isdbt.current.partialReception ? 512 : 128;
        s.rate = 27.0 * rateNum / rateDen;
        // Play whole OFDM frames only: from the first frame head, a multiple of the frame length.
        const uint64_t f = isdbt.frameLength, k = isdbt.firstFrameHead;
        // With 1000 packets, a first head at 30 and frames of 256, 970 / 256 = 3 frames remain, so
        // the count is 768 and the start moves by 30 * 204 = 6120 bytes. The tests prevent a
        // division by zero and an unsigned subtraction below zero.
        s.packetCount = f && s.packetCount > k ? uint32_t(f * ((s.packetCount - k) / f)) : 0;
        s.startOffset += int32_t(k * 204);
    }
    if (r < 0) {
        m_tables.EndAnalysis();
        return r;
    }
    // Reached only when every step succeeded; the new results replace the old ones together.
    m_summary = s;
    m_isdbt = isdbt;
    m_tmcc = tmcc;
    m_stmccPeriod = probe.code == kProbeStmcc ? probe.stmccPeriod : 0;
    m_rateNum = rateNum;
    m_rateDen = rateDen;
    return 1;
}

// M-TMCC carries the TMCC in the sync-byte positions of units 2 to 9 of each 48-unit frame.
int CStreamAnalysis::DecodeMtmcc(PacketReader& reader, const AnalysisSummary& s, TmccSummary& tmcc) {
    reader.SetStartOffset(s.startOffset);
    if (reader.Rewind() < 0) return kErrRead;
    uint8_t bytes[kMtmccFrames * 8] = {};
    uint64_t units = 0;
    int frames = 0;
    const uint8_t* unit = nullptr;
    // The packet count is tested between frames only; a frame cut short by the end of the file is
    // not counted.
    while (frames < kMtmccFrames && units < s.packetCount) {
        int u = 0;
        for (; u < kMtmccFrameUnits; ++u) {
            const int got = reader.NextPacket(&unit);
            if (got < 0) return got;
            if (got == 0) break;
            // Each frame fills eight bytes: unit 5 of frame 3 goes to index 3 * 8 + 3 = 27.
            if (u >= 2 && u <= 9) bytes[frames * 8 + (u - 2)] = unit[0];
        }
        units += uint64_t(u);
        if (u < kMtmccFrameUnits) break;
        ++frames;
    }
    if (frames == kMtmccFrames) DecodeTmcc(bytes, tmcc);
    else BuildTsSlotRecords(tmcc);  // too short: the fields of any earlier decode stand
    return 0;
}

int CStreamAnalysis::DecodeStmcc(PacketReader& reader, const AnalysisSummary& s, TmccSummary& tmcc) {
    reader.SetStartOffset(s.startOffset);
    if (reader.Rewind() < 0) return kErrRead;
    const uint8_t* unit = nullptr;
    for (uint32_t i = 0; i < s.packetCount; ++i) {
        const int got = reader.NextPacket(&unit);
        if (got < 0) return got;
        if (got == 0) break;
        // The bytes after the 188-byte packet hold the record, so the units must be longer than
        // that. The first unit with the low bit set is decoded and reading stops; if there is
        // none, tmcc stays as it was passed in.
        if (unit[188] & 1) {
            DecodeStmccRecord(unit + 188, tmcc);
            break;
        }
    }
    return 0;
}

}  // namespace orbitrax::analysis
