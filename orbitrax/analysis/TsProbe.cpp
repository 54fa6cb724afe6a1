#include "orbitrax/analysis/TsProbe.h"

#include <algorithm>
#include <vector>

#include "orbitrax/analysis/TmccDecode.h"
#include "ts/PacketView.h"

namespace orbitrax::analysis {

namespace {

constexpr uint16_t kUnitSizes[] = {188, 204, 208, 192};  // 188 first: a 204 stream may also pass it
constexpr int kSyncRun = 5;
constexpr size_t kMtmccSearchBytes = 88128;
constexpr size_t kStmccUnits = 416;
constexpr size_t kIsdbtUnits = 30000;
constexpr int kIipRunLength = 4;

uint16_t FitAt(const uint8_t* buf, size_t n, size_t p) {
    for (uint16_t size : kUnitSizes) {
        if (p + size_t(kSyncRun - 1) * size >= n) continue;
        int k = 1;
        while (k < kSyncRun && buf[p + size_t(k) * size] == ts::kSyncByte) ++k;
        if (k == kSyncRun) return size;
    }
    return 0;
}

// M-TMCC: 0x1B, 0x95 in the next unit, 0xA3 ten and 0x40 eleven units after the 0x1B unit.
bool FindMtmcc(PacketReader& r, AnalysisSummary& s, int* error) {
    const size_t size = s.packetSize;
    // The 12 extra units let a pattern that begins in the last searched unit still be compared 11
    // units further on.
    std::vector<uint8_t> buf(kMtmccSearchBytes + 12 * size);
    const int64_t n = r.ReadAt(s.startOffset, buf.data(), buf.size());
    if (n < 0) {
        *error = kErrRead;
        return false;
    }
    const size_t units = size_t(n) / size;
    auto first = [&](size_t unit) { return buf[unit * size]; };
    for (size_t k = 0; k * size < kMtmccSearchBytes && k + 11 < units; ++k) {
        if (first(k) == 0x1B && first(k + 1) == 0x95 && first(k + 10) == 0xA3 && first(k + 11) == 0x40) {
            s.startOffset += int32_t(k * size);
            return true;
        }
    }
    return false;
}

// S-TMCC: byte 188 carries the super-frame (bit 0) and frame (bit 1) marks of the record.
bool FindStmcc(PacketReader& r, AnalysisSummary& s, uint32_t* period, int* error) {
    constexpr size_t size = 204;
    std::vector<uint8_t> buf(kStmccUnits * size);
    const int64_t n = r.ReadAt(s.startOffset, buf.data(), buf.size());
    if (n < 0) {
        *error = kErrRead;
        return false;
    }
    const size_t units = size_t(n) / size;
    long sf[2] = {-1, -1}, fr[2] = {-1, -1};
    for (size_t i = 0; i < units; ++i) {
        const uint8_t b = buf[i * size + 188];
        if (b & 1) {
            // A super-frame also begins a frame, so its mark without the frame mark rules the
            // format out.
            if (!(b & 2)) return false;
            if (sf[0] < 0) sf[0] = long(i);
            else if (sf[1] < 0) sf[1] = long(i);
        }
        if (b & 2) {
            if (fr[0] < 0) fr[0] = long(i);
            else if (fr[1] < 0) fr[1] = long(i);
        }
        if (fr[1] >= 0 && sf[1] >= 0) break;
    }
    if (sf[1] < 0 || fr[1] < 0) return false;
    const long p = fr[1] - fr[0];
    // A super-frame must be 8 frames long. With p = 26 its marks are 208 units apart, and the 416
    // units read span two such super-frames, enough to meet both marks.
    if (p <= 0 || p > 26 || sf[1] - sf[0] != 8 * p) return false;
    const int64_t start = s.startOffset + int64_t(sf[0]) * int64_t(size);
    uint8_t four[4 * size];
    const int64_t got = r.ReadAt(start, four, sizeof four);
    if (got < 0) {
        *error = kErrRead;
        return false;
    }
    if (got < int64_t(sizeof four)) return false;
    for (int u = 1; u < 4; ++u) {
        for (size_t b = 189; b <= 195; ++b) {
            // Byte 188 is left out because its marks can differ from unit to unit; the rest of the
            // record must repeat over the first four units.
            if (four[u * size + b] != four[b]) return false;
        }
    }
    s.startOffset = int32_t(start);
    *period = uint32_t(p);
    return true;
}

// ISDB-T broadcast TS: 16 bytes of ISDB-T information after each packet, an IIP on its own PID.
bool FindIsdbt(PacketReader& r, IsdbtInfo& info, int* error) {
    if (r.Rewind() < 0) {
        *error = kErrRead;
        return false;
    }
    int candidate = -1, run = 0;
    const uint8_t* u = nullptr;
    for (size_t i = 0; i < kIsdbtUnits; ++i) {
        const int got = r.NextPacket(&u);
        if (got < 0) {
            *error = got;
            return false;
        }
        if (got == 0) return false;
        if (!(u[188] & 0x80)) return false;
        const ts::PacketView packet(std::span<const uint8_t>(u, r.PacketSize()));
        const int pid = packet.Pid();
        if ((u[189] >> 4) != 8 || pid == ts::kNullPid) continue;
        if (candidate < 0) {
            candidate = pid;
            run = 1;
        } else if (pid != candidate) {
            candidate = -1;
            run = 0;
            continue;
        } else {
            ++run;
        }
        if (run < kIipRunLength) continue;
        // An IIP is a single-packet section stream: unit start, no priority, clear, payload only.
        if (!packet.PayloadUnitStart() || packet.TransportError() || packet.TransportPriority() ||
            packet.Scrambling() != 0 || packet.FieldControl() != ts::AdaptationFieldControl::PayloadOnly)
            return false;
        info.tmccIdentifier = u[188] >> 6;
        info.iipPid = candidate;
        DecodeIip(u + 4, info);
        info.frameLength = IsdbtFrameLength(info.current.mode, info.current.guardInterval);
        info.firstFrameHead = 0;
        if (r.Rewind() < 0) {
            *error = kErrRead;
            return false;
        }
        for (size_t k = 0; k < kIsdbtUnits; ++k) {
            const int g = r.NextPacket(&u);
            if (g < 0) {
                *error = g;
                return false;
            }
            if (g == 0) break;
            if (u[188] & 0x02) {
                info.firstFrameHead = uint32_t(k);
                break;
            }
        }
        return true;
    }
    return false;
}

}  // namespace

int DetectPacketSizeInBlock(const uint8_t* block, size_t length, uint16_t* packetSize) {
    for (size_t p = 0; p < length; ++p) {
        if (block[p] != ts::kSyncByte) continue;
        if (const uint16_t size = FitAt(block, length, p)) {
            *packetSize = size;
            return int(p);
        }
    }
    return -1;
}

int DetectPacketSize(PacketReader& reader, size_t searchLength, AnalysisSummary& summary) {
    reader.SetPacketSize(208);
    const uint8_t* head = nullptr;
    const int n = reader.ReadHead(&head);
    if (n < 0) return kErrRead;
    const size_t limit = std::min(searchLength, size_t(n));
    for (size_t p = 0; p < limit; ++p) {
        if (head[p] != ts::kSyncByte) continue;
        if (const uint16_t size = FitAt(head, size_t(n), p)) {
            summary.packetSize = size;
            summary.startOffset = int32_t(p);
            reader.SetPacketSize(size);
            reader.SetStartOffset(int64_t(p));
            return reader.Rewind() < 0 ? kErrRead : 1;
        }
    }
    return kErrNoPacketSize;
}

ProbeResult ProbeReader(PacketReader& reader, bool checkIsdbt, bool checkTmcc, AnalysisSummary& summary,
                        IsdbtInfo& isdbt) {
    ProbeResult res;
    const int found = DetectPacketSize(reader, kSearchLength, summary);
    if (found == kErrRead) {
        res.code = kErrRead;
        return res;
    }
    if (found != 1) {
        res.code = kProbeNoPacketSize;
        return res;
    }
    // Back to the first whole unit of the file on the same grid.
    summary.startOffset %= summary.packetSize;
    // A run found at offset 500 with 188-byte units gives start 124, and the reader has to be told
    // before Rewind can go there.
    reader.SetStartOffset(summary.startOffset);
    if (reader.Rewind() < 0) {
        res.code = kErrRead;
        return res;
    }
    isdbt.iipPid = -1;
    int error = 0;
    if (checkIsdbt && summary.packetSize == 204) {
        // The search works on a copy, because it fills some fields before its last reads can fail;
        // apart from iipPid, isdbt changes only on a match.
        IsdbtInfo found_info = isdbt;
        if (FindIsdbt(reader, found_info, &error)) {
            isdbt = found_info;
            res.code = kProbeIsdbt;
            return res;
        }
        if (error) {
            res.code = error;
            return res;
        }
    }
    res.code = kProbeTs;
    if (!checkTmcc) return res;
    if (FindMtmcc(reader, summary, &error)) {
        res.code = kProbeMtmcc;
    } else if (!error && summary.packetSize == 204 && FindStmcc(reader, summary, &res.stmccPeriod, &error)) {
        res.code = kProbeStmcc;
    }
    if (error) res.code = error;
    // A TMCC match has moved summary.startOffset, so the reader needs the new value before the
    // final Rewind.
    reader.SetStartOffset(summary.startOffset);
    if (!error && reader.Rewind() < 0) res.code = kErrRead;
    return res;
}

ProbeResult ProbeFile(const std::string& path, bool checkIsdbt, bool checkTmcc, AnalysisSummary& summary,
                      IsdbtInfo& isdbt) {
    PacketReader reader;
    if (reader.Open(path) < 0) {
        ProbeResult res;
        res.code = kErrOpen;
        return res;
    }
    ProbeResult res = ProbeReader(reader, checkIsdbt, checkTmcc, summary, isdbt);
    reader.Close();
    return res;
}

}  // namespace orbitrax::analysis
