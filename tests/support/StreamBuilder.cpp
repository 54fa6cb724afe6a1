#include "tests/support/StreamBuilder.h"

#include <algorithm>
#include <cstring>

#include "ts/Crc32.h"
#include "ts/NullPacket.h"
#include "ts/PacketView.h"
#include "ts/Pes.h"

namespace test {

Packet MakePacket(uint16_t pid, bool unitStart, uint8_t cc, uint8_t scrambling, uint8_t fill) {
    Packet p;
    p.fill(fill);
    p[0] = ts::kSyncByte;
    p[1] = uint8_t((unitStart ? 0x40 : 0) | (pid >> 8 & 0x1F));
    p[2] = uint8_t(pid);
    p[3] = uint8_t(scrambling << 6 | 0x10 | (cc & 0x0F));
    return p;
}

Packet PcrPacket(uint16_t pid, uint8_t cc, uint64_t pcr27, bool withPayload, uint8_t fill) {
    Packet p = MakePacket(pid, false, cc, 0, fill);
    p[3] = uint8_t((withPayload ? 0x30 : 0x20) | (cc & 0x0F));
    p[4] = withPayload ? 7 : 183;
    p[5] = 0x10;
    ts::MutablePacketView(p).SetPcr(pcr27);
    return p;
}

Packet NullPacket() {
    Packet p;
    ts::WriteNullPacket(p);
    return p;
}

Bytes PesHeader(uint8_t streamId, uint64_t pts, std::optional<uint64_t> dts) {
    Bytes h = {0, 0, 1, streamId, 0, 0, 0x80, uint8_t(dts ? 0xC0 : 0x80), uint8_t(dts ? 10 : 5)};
    h.resize(dts ? 19 : 14);
    ts::EncodeTimestamp(&h[ts::kPesPtsOffset], dts ? 3 : 2, pts);
    if (dts) ts::EncodeTimestamp(&h[ts::kPesDtsOffset], 1, *dts);
    return h;
}

Packet PesPacket(uint16_t pid, uint8_t cc, uint8_t streamId, uint64_t pts, std::optional<uint64_t> dts,
                 uint8_t fill) {
    Packet p = MakePacket(pid, true, cc, 0, fill);
    const Bytes h = PesHeader(streamId, pts, dts);
    std::copy(h.begin(), h.end(), p.begin() + 4);
    return p;
}

Bytes Join(const std::vector<Packet>& packets) {
    Bytes all;
    all.reserve(packets.size() * 188);
    for (const Packet& p : packets) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Section(uint8_t tableId, uint16_t extension, uint8_t version, const Bytes& body, bool current) {
    const size_t length = 5 + body.size() + 4;
    Bytes s(3 + length);
    const uint8_t head[] = {tableId,
                            uint8_t(0xB0 | (length >> 8)),
                            uint8_t(length),
                            uint8_t(extension >> 8),
                            uint8_t(extension),
                            uint8_t(0xC0 | (version & 0x1F) << 1 | (current ? 1 : 0)),
                            0,
                            0};
    std::copy(std::begin(head), std::end(head), s.begin());
    std::copy(body.begin(), body.end(), s.begin() + 8);
    ts::WriteSectionCrc(s, s.size() - 4);
    return s;
}

Bytes PatSection(uint16_t tsId, const std::vector<std::pair<uint16_t, uint16_t>>& programs, uint8_t version) {
    Bytes body;
    for (auto [number, pid] : programs) {
        body.insert(body.end(),
                    {uint8_t(number >> 8), uint8_t(number), uint8_t(0xE0 | pid >> 8), uint8_t(pid)});
    }
    return Section(0x00, tsId, version, body);
}

namespace {

void AppendCa(Bytes& b, const std::vector<uint16_t>& pids) {
    for (uint16_t pid : pids)
        b.insert(b.end(), {0x09, 4, 0x00, 0x05, uint8_t(0xE0 | pid >> 8), uint8_t(pid)});
}

}  // namespace

Bytes PmtSection(uint16_t program, uint16_t pcrPid, const std::vector<Es>& streams, uint8_t version,
                 const std::vector<uint16_t>& programCa) {
    Bytes info;
    AppendCa(info, programCa);
    Bytes body = {uint8_t(0xE0 | pcrPid >> 8), uint8_t(pcrPid), uint8_t(0xF0 | info.size() >> 8),
                  uint8_t(info.size())};
    body.insert(body.end(), info.begin(), info.end());
    for (const Es& es : streams) {
        Bytes esInfo;
        AppendCa(esInfo, es.caPids);
        body.insert(body.end(), {es.streamType, uint8_t(0xE0 | es.pid >> 8), uint8_t(es.pid),
                                 uint8_t(0xF0 | esInfo.size() >> 8), uint8_t(esInfo.size())});
        body.insert(body.end(), esInfo.begin(), esInfo.end());
    }
    return Section(0x02, program, version, body);
}

std::vector<Packet> Packetize(uint16_t pid, const Bytes& sections, uint8_t& cc) {
    std::vector<Packet> out;
    size_t pos = 0;
    bool first = true;
    while (pos < sections.size()) {
        Packet p = MakePacket(pid, first, cc);
        cc = (cc + 1) & 0x0F;
        size_t at = 4;
        if (first) p[at++] = 0;  // pointer_field
        const size_t n = std::min(sections.size() - pos, size_t(188) - at);
        std::memcpy(p.data() + at, sections.data() + pos, n);
        pos += n;
        first = false;
        out.push_back(p);
    }
    return out;
}

void Stream::AddSection(uint16_t pid, const Bytes& section) {
    for (const Packet& p : Packetize(pid, section, cc[pid])) packets.push_back(p);
}

void Stream::AddPes(uint16_t pid, bool unitStart, uint8_t scrambling) {
    Packet p = MakePacket(pid, unitStart, cc[pid], scrambling);
    cc[pid] = (cc[pid] + 1) & 0x0F;
    if (unitStart) {
        p[4] = 0, p[5] = 0, p[6] = 1, p[7] = 0xE0;
    }
    packets.push_back(p);
}

void Stream::AddPcr(uint16_t pid, uint64_t pcr27, bool withPayload) {
    packets.push_back(PcrPacket(pid, withPayload ? cc[pid] : uint8_t(cc[pid] - 1), pcr27, withPayload));
    if (withPayload) cc[pid] = (cc[pid] + 1) & 0x0F;
}

void Stream::AddNulls(int count) {
    for (int i = 0; i < count; ++i) packets.push_back(NullPacket());
}

Bytes Stream::Units(size_t unitSize, uint8_t fill, size_t lead) const {
    Bytes out(lead, 0x00);
    out.reserve(lead + packets.size() * unitSize);
    for (const Packet& p : packets) {
        out.insert(out.end(), p.begin(), p.end());
        out.insert(out.end(), unitSize - 188, fill);
    }
    return out;
}

Bytes ProgrammeAtRate(size_t bytes, double mbps, size_t unitSize) {
    const Bytes pat = PatSection(1, {{1, 0x100}});
    const Bytes pmt = PmtSection(1, 0x101, {{0x02, 0x101}});
    Bytes out;
    uint8_t cc = 0;
    for (size_t i = 0; out.size() + unitSize <= bytes; ++i) {
        Packet p;
        uint8_t sectionCc = uint8_t(i / 50 & 15);
        if (i % 50 == 0) {
            p = Packetize(0x000, pat, sectionCc).front();
        } else if (i % 50 == 1) {
            p = Packetize(0x100, pmt, sectionCc).front();
        } else {
            const uint64_t pcr = uint64_t(double(i) * double(unitSize) * 8 / (mbps * 1e6) * 27e6 + 0.5);
            p = PcrPacket(0x101, cc++ & 15, pcr, true);
        }
        out.insert(out.end(), p.begin(), p.end());
        out.insert(out.end(), unitSize - 188, 0);
    }
    out.resize(bytes, 0);
    return out;
}

void PutBits(Bytes& out, size_t pos, unsigned bits, uint32_t value) {
    for (unsigned i = 0; i < bits; ++i) {
        const size_t b = pos + i;
        if (b / 8 >= out.size()) out.resize(b / 8 + 1);
        const uint8_t mask = uint8_t(0x80 >> (b % 8));
        if (value >> (bits - 1 - i) & 1)
            out[b / 8] |= mask;
        else
            out[b / 8] &= uint8_t(~mask);
    }
}

std::span<const SectionHeaderFault> SectionHeaderFaults() {
    static const SectionHeaderFault faults[] = {
        {"no sync byte", [](Packet& p) { p[0] = 0x48; }},
        {"no payload unit start", [](Packet& p) { p[1] &= 0xBF; }},
        {"adaptation only", [](Packet& p) { p[3] = uint8_t((p[3] & 0x0F) | 0x20); }},
        {"adaptation field past the end",
         [](Packet& p) { p[3] = uint8_t((p[3] & 0x0F) | 0x30), p[4] = 0xFF; }},
        {"pointer past the end", [](Packet& p) { p[4] = 200; }},
        {"reserved field control", [](Packet& p) { p[3] &= 0x0F; }},
    };
    return faults;
}

}  // namespace test
