/*
 * Builds transport stream data for the tests, from single bits up to whole files. Section builders
 * make table bytes with a valid CRC, Packetize cuts them into 188-byte packets, and Stream
 * collects packets in the order of the calls while it keeps one continuity counter per PID. Units
 * then turns the list into file bytes, or IsdbtFile and StmccFile mix it into 204-byte units with
 * transmission data behind each packet. TempFile puts the bytes on disk and removes them when it
 * goes out of scope.
 */
#include "TsFixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace orbitrax::analysis::test {

// Works from the top bit down with no final inversion. Because of that, running it over a section
// including its appended CRC gives 0.
uint32_t Crc32Mpeg2(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

Bytes Section(uint8_t tableId, uint16_t extension, uint8_t version, const Bytes& body, bool current) {
    // The section length counts what follows the length field: 5 header bytes, the body and 4 CRC
    // bytes. A 300-byte body gives 309 = 0x135, written as B1 35. The field has 12 bits, so a body
    // may have at most 4086 bytes.
    const size_t length = 5 + body.size() + 4;
    Bytes s = {tableId, uint8_t(0xB0 | (length >> 8)), uint8_t(length), uint8_t(extension >> 8), uint8_t(extension),
               uint8_t(0xC0 | (version & 0x1F) << 1 | (current ? 1 : 0)), 0, 0};
    s.insert(s.end(), body.begin(), body.end());
    // The CRC covers everything before it, so it has to be computed last; it is stored high byte
    // first.
    const uint32_t crc = Crc32Mpeg2(s.data(), s.size());
    for (int i = 3; i >= 0; --i) s.push_back(uint8_t(crc >> (8 * i)));
    return s;
}

Bytes PatSection(uint16_t tsId, const std::vector<std::pair<uint16_t, uint16_t>>& programs, uint8_t version) {
    Bytes body;
    for (auto [number, pid] : programs) {
        // Each program takes four bytes, with the three reserved bits above the 13-bit PID set:
        // PID 0x1F0 becomes E1 F0.
        body.insert(body.end(), {uint8_t(number >> 8), uint8_t(number), uint8_t(0xE0 | pid >> 8), uint8_t(pid)});
    }
    return Section(0x00, tsId, version, body);
}

namespace {

void AppendCa(Bytes& b, const std::vector<uint16_t>& pids) {
    // One six-byte CA descriptor for each PID: tag 0x09, length 4, system ID 0x0005 and the PID.
    for (uint16_t pid : pids) b.insert(b.end(), {0x09, 4, 0x00, 0x05, uint8_t(0xE0 | pid >> 8), uint8_t(pid)});
}

}  // namespace

Bytes PmtSection(uint16_t program, uint16_t pcrPid, const std::vector<Es>& streams, uint8_t version,
                 const std::vector<uint16_t>& programCa) {
    // The descriptors are built before the body because their total length is written in front of
    // them; the same holds for each stream below.
    Bytes info;
    AppendCa(info, programCa);
    Bytes body = {uint8_t(0xE0 | pcrPid >> 8), uint8_t(pcrPid), uint8_t(0xF0 | info.size() >> 8), uint8_t(info.size())};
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

Packet MakePacket(uint16_t pid, bool unitStart, uint8_t cc, uint8_t scrambling) {
    Packet p;
    // Filling with 0xFF first means that whatever a caller does not overwrite is already stuffing.
    p.fill(0xFF);
    p[0] = 0x47;
    p[1] = uint8_t((unitStart ? 0x40 : 0) | (pid >> 8 & 0x1F));
    p[2] = uint8_t(pid);
    // 0x10 says payload only. The scrambling value lands in the two top bits, but the payload
    // itself is not changed.
    p[3] = uint8_t(scrambling << 6 | 0x10 | (cc & 0x0F));
    return p;
}

Packet PcrPacket(uint16_t pid, uint8_t cc, uint64_t pcr27, bool withPayload) {
    Packet p = MakePacket(pid, false, cc);
    p[3] = uint8_t((withPayload ? 0x30 : 0x20) | (cc & 0x0F));
    // A length of 7 covers the flags byte and six PCR bytes, so the payload starts at byte 12.
    // Without payload the field must fill the packet: 4 + 1 + 183 = 188.
    p[4] = withPayload ? 7 : 183;
    p[5] = 0x10;
    // The PCR is stored as a 33-bit count of 90 kHz and a 9-bit remainder from 0 to 299. 2700000
    // gives base 9000 and remainder 0, stored as 00 00 11 94 7E 00, where 7E is the six reserved
    // bits.
    const uint64_t base = pcr27 / 300, ext = pcr27 % 300;
    p[6] = uint8_t(base >> 25);
    p[7] = uint8_t(base >> 17);
    p[8] = uint8_t(base >> 9);
    p[9] = uint8_t(base >> 1);
    p[10] = uint8_t((base & 1) << 7 | 0x7E | ext >> 8);
    p[11] = uint8_t(ext);
    return p;
}

Packet NullPacket() {
    Packet p = MakePacket(0x1FFF, false, 0);
    std::memset(p.data() + 4, 0, 184);
    return p;
}

// The counter is passed by reference and moves on by one for each packet, so later calls for the
// same PID continue it. Empty input makes no packet and leaves it alone.
std::vector<Packet> Packetize(uint16_t pid, const Bytes& sections, uint8_t& cc) {
    std::vector<Packet> out;
    size_t pos = 0;
    bool first = true;
    while (pos < sections.size()) {
        Packet p = MakePacket(pid, first, cc);
        cc = (cc + 1) & 0x0F;
        size_t at = 4;
        if (first) p[at++] = 0;  // pointer_field
        // The first packet has room for 183 bytes because of the pointer field, the following ones
        // for 184. What remains in the last packet stays 0xFF.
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
        // Start code 00 00 01 and stream ID 0xE0, whatever the PID carries; the rest of the
        // payload is stuffing.
        p[4] = 0, p[5] = 0, p[6] = 1, p[7] = 0xE0;
    }
    packets.push_back(p);
}

// cc[pid] holds the counter for the next packet, so one less repeats the last one sent. From 0
// this gives 255, which PcrPacket masks to 15.
void Stream::AddPcr(uint16_t pid, uint64_t pcr27, bool withPayload) {
    // A packet without payload does not advance the continuity counter.
    packets.push_back(PcrPacket(pid, withPayload ? cc[pid] : uint8_t(cc[pid] - 1), pcr27, withPayload));
    if (withPayload) cc[pid] = (cc[pid] + 1) & 0x0F;
}

void Stream::AddNulls(int count) {
    for (int i = 0; i < count; ++i) packets.push_back(NullPacket());
}

// The unit size must be at least 188, as the difference below is unsigned. With 204 each packet is
// followed by 16 fill bytes; lead puts zero bytes before the first packet.
Bytes Stream::Units(size_t unitSize, uint8_t fill, size_t lead) const {
    Bytes out(lead, 0x00);
    out.reserve(lead + packets.size() * unitSize);
    for (const Packet& p : packets) {
        out.insert(out.end(), p.begin(), p.end());
        out.insert(out.end(), unitSize - 188, fill);
    }
    return out;
}

namespace {

std::string NewTempPath(const std::string& suffix) {
    static std::atomic<int> counter{0};
    const char* dir = std::getenv("TMPDIR");
    char name[256];
    // The process ID keeps parallel test programs apart, and the atomic counter keeps files within
    // one process apart. An unset or empty TMPDIR falls back to /tmp.
    std::snprintf(name, sizeof name, "%s/orbitrax-analysis-%d-%d%s", dir && *dir ? dir : "/tmp", int(getpid()),
                  counter++, suffix.c_str());
    return name;
}

}  // namespace

// Only chooses a name; no file exists until Write is called.
TempFile::TempFile(const std::string& suffix) : m_path(NewTempPath(suffix)) {}

TempFile::TempFile(const Bytes& content, const std::string& suffix) : m_path(NewTempPath(suffix)) { Write(content); }

TempFile::~TempFile() { std::remove(m_path.c_str()); }

// Replaces earlier content. The stream closes on return, so the data is flushed before a test
// opens the path.
void TempFile::Write(const Bytes& content) const {
    std::ofstream f(m_path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
}

// Writes the highest bit first, with position 0 as the top bit of byte 0, and grows the buffer
// with zero bytes when needed. Zero bits are written too, so a field can be overwritten. Value 7
// in 4 bits at position 5 sets the two low bits of byte 0 and the top bit of byte 1.
void PutBits(Bytes& out, size_t pos, unsigned bits, uint32_t value) {
    for (unsigned i = 0; i < bits; ++i) {
        const size_t b = pos + i;
        if (b / 8 >= out.size()) out.resize(b / 8 + 1);
        const uint8_t mask = uint8_t(0x80 >> (b % 8));
        if (value >> (bits - 1 - i) & 1) out[b / 8] |= mask;
        else out[b / 8] &= uint8_t(~mask);
    }
}

}  // namespace orbitrax::analysis::test

namespace orbitrax::analysis::test {

Bytes IsdbtIip(uint8_t mode, uint8_t guard, bool partial, uint8_t emergency) {
    Bytes b(20, 0);
    PutBits(b, 16, 1, 1);  // TMCC synchronisation word
    PutBits(b, 24, 2, mode);
    PutBits(b, 26, 2, guard);
    // The next configuration repeats the current one, so no change is announced; the layer fields
    // stay zero.
    PutBits(b, 28, 2, mode);
    PutBits(b, 30, 2, guard);
    PutBits(b, 38, 1, emergency);
    PutBits(b, 39, 1, partial ? 1 : 0);
    PutBits(b, 79, 1, partial ? 1 : 0);
    return b;
}

Bytes IsdbtFile(const IsdbtSpec& spec, const Stream* content) {
    Bytes out;
    uint8_t iipCc = 0;
    size_t next = 0;
    for (int u = 0; u < spec.units; ++u) {
        Packet p;
        // IIP packets replace no content: the content packet waits for the next free unit. When
        // the content runs out null packets follow, and content beyond spec.units is left out.
        // iipEvery must not be 0.
        if (u % spec.iipEvery == 0) {
            p = MakePacket(spec.iipPid, true, iipCc++);
            std::copy(spec.iip.begin(), spec.iip.end(), p.begin() + 4);
        } else if (content && next < content->packets.size()) {
            p = content->packets[next++];
        } else {
            p = NullPacket();
        }
        out.insert(out.end(), p.begin(), p.end());
        uint8_t info[16] = {};
        // The identifier goes into the two top bits; the frame head bit is set on one unit only.
        info[0] = uint8_t(spec.tmccIdentifier << 6 | (u == spec.frameHead ? 0x02 : 0));
        info[1] = u % spec.iipEvery == 0 ? 0x80 : 0x10;  // layer indicator: IIP, or layer A
        out.insert(out.end(), info, info + 16);
    }
    return out;
}

Bytes StmccFile(int units, int period, int firstSuperFrame, const Bytes& record7, const Stream* content) {
    Bytes out;
    size_t next = 0;
    for (int u = 0; u < units; ++u) {
        const Packet p = content && next < content->packets.size() ? content->packets[next++] : NullPacket();
        out.insert(out.end(), p.begin(), p.end());
        uint8_t mark = 0;
        // Units before firstSuperFrame get no mark. With period 3 and start 0, units 3 and 6 get
        // 0x02, while 0 and 24 get 0x03, as every eighth frame also starts a super-frame.
        const int k = u - firstSuperFrame;
        if (k >= 0 && k % period == 0) mark |= 0x02;
        if (k >= 0 && k % (8 * period) == 0) mark |= 0x01;
        out.push_back(mark);
        // The record must have 7 bytes, since 188 + 1 + 7 + 8 makes the 204-byte unit.
        out.insert(out.end(), record7.begin(), record7.end());
        out.insert(out.end(), 8, 0x00);
    }
    return out;
}

Bytes MtmccFile(int frames, const Bytes& tmcc64, int skipUnits) {
    Bytes out;
    for (int f = 0; f < frames; ++f) {
        for (int u = 0; u < 48; ++u) {
            // Leaving out the first units of frame 0 makes the file begin in the middle of a
            // frame.
            if (f == 0 && u < skipUnits) continue;
            Packet p = NullPacket();
            uint8_t first = 0x47;
            if (u == 0) first = 0x1B;
            else if (u == 1) first = 0x95;
            else if (u <= 9) first = tmcc64[size_t((f % 8) * 8 + u - 2)];
            else if (u == 10) first = 0xA3;
            else if (u == 11) first = 0x40;
            p[0] = first;
            out.insert(out.end(), p.begin(), p.end());
            out.insert(out.end(), 16, 0x00);
        }
    }
    return out;
}

}  // namespace orbitrax::analysis::test
