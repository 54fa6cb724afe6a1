#include "plexor/core/CTsFileProbe.h"

#include <gtest/gtest.h>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor {
namespace {

using namespace plexor::test;

// A PSI section with a dummy CRC (the probe does not check it).
std::vector<uint8_t> Section(uint8_t tableId, uint16_t idExt, const std::vector<uint8_t>& body) {
    // The two zeros after the table ID hold the place of the length, which is known only after the
    // body and CRC are appended.
    std::vector<uint8_t> s = {tableId, 0, 0, uint8_t(idExt >> 8), uint8_t(idExt), 0xC1, 0, 0};
    s.insert(s.end(), body.begin(), body.end());
    s.insert(s.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    // The length counts what follows its own field, CRC included, so three bytes are left out: an
    // empty body gives 12 - 3 = 9. Its upper bits share a byte with the flags, so a section must
    // stay below 4096 bytes.
    const size_t len = s.size() - 3;
    s[1] = uint8_t(0xB0 | (len >> 8));
    s[2] = uint8_t(len);
    return s;
}
// Writes big-endian and sets the reserved bits above the value: 0xE0 for a 13-bit PID, 0xF0 for a
// 12-bit length, 0 for a full 16-bit number. PID 0x101 becomes E1 01. The value must not reach
// into those bits, or they would merge.
void Put16(std::vector<uint8_t>& v, uint16_t x, uint8_t top = 0xE0) {
    v.push_back(uint8_t(top | (x >> 8)));
    v.push_back(uint8_t(x));
}
// The length is a single byte, so the data must not exceed 255 bytes.
std::vector<uint8_t> Descriptor(uint8_t tag, std::vector<uint8_t> data) {
    std::vector<uint8_t> d = {tag, uint8_t(data.size())};
    d.insert(d.end(), data.begin(), data.end());
    return d;
}
// PID 0x901 gives 09 04 00 05 E9 01: tag, length, a two-byte system ID and the PID with its
// reserved bits.
std::vector<uint8_t> CaDescriptor(uint16_t caPid) {
    std::vector<uint8_t> d = {0x00, 0x05};
    Put16(d, caPid);
    return Descriptor(0x09, d);
}
// The descriptor bytes are already encoded and may hold several descriptors one after another.
struct Es {
    uint16_t pid;
    std::vector<uint8_t> descriptors;
};
std::vector<uint8_t> Pmt(uint16_t program, uint16_t pcrPid, const std::vector<uint8_t>& info, const std::vector<Es>& es) {
    std::vector<uint8_t> b;
    Put16(b, pcrPid);
    // Each descriptor loop is preceded by its length in bytes, even when it is empty; a reader
    // needs it to find where the next stream entry begins.
    Put16(b, uint16_t(info.size()), 0xF0);
    b.insert(b.end(), info.begin(), info.end());
    for (const auto& e : es) {
        b.push_back(0x1B);
        Put16(b, e.pid);
        Put16(b, uint16_t(e.descriptors.size()), 0xF0);
        b.insert(b.end(), e.descriptors.begin(), e.descriptors.end());
    }
    return Section(0x02, program, b);
}

// Section bytes cut into 188-byte packets on `pid` (pointer field in the first).
void Packetise(std::vector<std::vector<uint8_t>>& out, uint16_t pid, const std::vector<uint8_t>& section) {
    std::vector<uint8_t> payload = {0x00};
    payload.insert(payload.end(), section.begin(), section.end());
    // A packet carries 184 bytes after its four-byte header. A section of 231 bytes plus the
    // pointer field is 232, which gives one full packet and one with 48 bytes, padded with the
    // 0xFF already there.
    for (size_t at = 0; at < payload.size(); at += 184) {
        std::vector<uint8_t> p(188, 0xFF);
        p[0] = 0x47;
        // Only the first packet has the start flag; without it a reader would not know where the
        // pointer field is.
        p[1] = uint8_t((at == 0 ? 0x40 : 0x00) | (pid >> 8));
        p[2] = uint8_t(pid);
        p[3] = 0x10;
        std::copy(payload.begin() + ptrdiff_t(at), payload.begin() + ptrdiff_t(std::min(payload.size(), at + 184)), p.begin() + 4);
        out.push_back(p);
    }
}

std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& packets, size_t lead = 0) {
    // The leading zeros contain no 0x47, so a probe has to search past them to find the first
    // packet.
    std::vector<uint8_t> v(lead, 0x00);
    for (const auto& p : packets) v.insert(v.end(), p.begin(), p.end());
    return v;
}

class TsFileProbeTest : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedUi ui;
};

TEST_F(TsFileProbeTest, PlainTsGivesItsIdPcrReferencesRateAndLqPids) {
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint8_t> pat;
    for (auto [number, pmt] : {std::pair<uint16_t, uint16_t>{0, 0x10}, {1, 0x100}, {2, 0x200}}) {
        Put16(pat, number, 0);
        Put16(pat, pmt);
    }
    Packetise(packets, 0x0000, Section(0x00, 0x7FE1, pat));
    // Programme 1: a CA descriptor in each loop, one low-quality stream, and enough descriptors that
    // its PMT spans two packets.
    std::vector<uint8_t> info = CaDescriptor(0x901);
    const auto pad = Descriptor(0x52, std::vector<uint8_t>(180, 0x01));
    auto hq = Descriptor(0xC0, {0xFF});
    hq.insert(hq.end(), pad.begin(), pad.end());
    auto ca = CaDescriptor(0x902);
    hq.insert(hq.end(), ca.begin(), ca.end());
    Packetise(packets, 0x100, Pmt(1, 0x101, info, {{0x111, {}}, {0x112, Descriptor(0xC0, {0xFE})}, {0x113, hq}}));
    ASSERT_EQ(packets.size(), 3u);  // the PAT, then the PMT in two packets
    Packetise(packets, 0x200, Pmt(2, 0x201, {}, {{0x211, {}}}));
    // PCRs: programme 1 at packets 10 and 1010, 1000 packets in 0.1504 s (10 Mbps); programme 2 once.
    while (packets.size() < 1020) packets.push_back(IndexedPacket(0x111, uint32_t(packets.size())));
    packets[10] = IndexedPacket(0x101, 10, 188, 27000000);
    packets[500] = IndexedPacket(0x201, 500, 188, 5000);
    packets[1010] = IndexedPacket(0x101, 1010, 188, 27000000 + 4060800);
    WriteFile(dir.File("a.trp"), Join(packets, 50));

    TsFileFacts f;
    ASSERT_EQ(ProbePlainTs(dir.File("a.trp"), f, ui), kOk);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(f.packetSize, 188);
    EXPECT_EQ(f.startOffset, 50u);
    EXPECT_EQ(f.fileSize, 50u + 1020 * 188);
    EXPECT_EQ(f.tsId, 0x7FE1);
    EXPECT_EQ(f.lqPids, (std::vector<uint16_t>{0x0000, 0x0001, 0x0010, 0x0100, 0x0101, 0x0112, 0x0200, 0x0201, 0x0901, 0x0902}));
    ASSERT_EQ(f.pcrRefs.size(), 2u);
    EXPECT_EQ(f.pcrRefs[0].m_pid, 0x101);
    EXPECT_EQ(f.pcrRefs[0].m_refIndex, 10u);
    EXPECT_EQ(f.pcrRefs[0].m_refPcr, 27000000u);
    EXPECT_EQ(f.pcrRefs[1].m_pid, 0x201);
    EXPECT_EQ(f.pcrRefs[1].m_refIndex, 500u);
    // 10 Mbps of 188-byte packets is 10 * 204 / 188 Mbps counted in 204-byte packets.
    EXPECT_NEAR(f.rateMbps, 10.0 * 204 / 188, 1e-9);
    RateFraction r;
    ASSERT_TRUE(RateFromDecimal(10.851064, r));
    EXPECT_EQ(f.rate.num, r.num);
    EXPECT_EQ(f.rate.den, r.den);
}

TEST_F(TsFileProbeTest, WithoutTwoPcrsTheRateIs27) {
    WriteFile(dir.File("b.trp"), IndexedStream(100, 0x100, 204));
    TsFileFacts f;
    ASSERT_EQ(ProbePlainTs(dir.File("b.trp"), f, ui), kOk);
    EXPECT_EQ(f.packetSize, 204);
    EXPECT_EQ(f.rateMbps, 27.0);
    EXPECT_EQ(f.rate.num, 1u);
    EXPECT_EQ(f.rate.den, 1u);
    EXPECT_TRUE(f.pcrRefs.empty());
    EXPECT_TRUE(f.lqPids.empty());
}

TEST_F(TsFileProbeTest, STmccFilesGiveTheirBasicInformation) {
    // An S-TMCC stream of QPSK(3/4) 8 + BPSK 4 slots, TS ID 4321, switch-on 1, behind 3 packets that
    // start no super-frame.
    CBsFileInfo doc(kModeSTmcc);
    doc.m_tmccList.AddTmcc(CTmccElement{});
    doc.m_tmccList.Last()->m_switchOn = 1;
    WriteFile(dir.File("src.trp"), IndexedStream(2 * 384, 0x100));
    CTsElement ts = AtCapacity(PlainTs(dir.File("src.trp"), 2 * 384 * 188, kQpsk34, 8, 1, 1, 188, 0x4321), 7);
    ts.m_layer[1] = CTsLayer{kBpsk, 4};
    ts.m_contractSlots = 12;
    ASSERT_EQ(doc.m_tmccList.AddTs(ts, ui), kOk);
    ASSERT_EQ(Multiplex(doc, dir.File("s.trp")), kOk);
    auto bytes = ReadFile(dir.File("s.trp"));
    std::vector<uint8_t> lead;
    for (int i = 0; i < 3; ++i) {
        auto p = IndexedPacket(0x100, 0, 204);
        p[188] = 0x00;
        lead.insert(lead.end(), p.begin(), p.end());
    }
    bytes.insert(bytes.begin(), lead.begin(), lead.end());
    WriteFile(dir.File("s.trp"), bytes);

    TsFileFacts f;
    ASSERT_EQ(ProbeSTmcc(dir.File("s.trp"), f, ui), kOk);
    EXPECT_EQ(f.startOffset, 3u * 204);
    EXPECT_EQ(f.layers[0].m_mode, kQpsk34);
    EXPECT_EQ(f.layers[0].m_slots, 8u);
    EXPECT_EQ(f.layers[1].m_mode, kBpsk);
    EXPECT_EQ(f.layers[1].m_slots, 4u);
    EXPECT_EQ(f.contractSlots, 12);
    EXPECT_EQ(f.tsId, 0x4321);
    EXPECT_EQ(f.switchOn, 1u);
    EXPECT_EQ(f.upLink, 0);
    EXPECT_EQ(f.rate.num, RateFromSlots(12).num);
    EXPECT_EQ(f.rate.den, RateFromSlots(12).den);
}

TEST_F(TsFileProbeTest, FilesThatCannotBeProbedSayWhy) {
    WriteFile(dir.File("zeros.trp"), std::vector<uint8_t>(5000, 0));
    WriteFile(dir.File("p188.trp"), IndexedStream(800, 0x100, 188));
    WriteFile(dir.File("p208.trp"), IndexedStream(800, 0x100, 208));
    WriteFile(dir.File("p204.trp"), IndexedStream(800, 0x100, 204));  // byte 188 never marks a super-frame
    std::filesystem::create_directory(dir.File("folder"));
    struct Case {
        const char* name;
        bool sTmcc;
        std::string path;
        bool answer;
        int rc;
        std::vector<std::string> boxes;
        std::vector<std::string> questions;
    };
    const Case cases[] = {
        {"missing", false, dir.File("gone.trp"), true, kErrFileNotOpen, {msg::WithPath(msg::kFileNotFound, dir.File("gone.trp"))}, {}},
        {"a folder", false, dir.File("folder"), true, kErrFileNotOpen, {msg::WithPath(msg::kErrFileNotOpen, dir.File("folder"))}, {}},
        {"no sync byte", false, dir.File("zeros.trp"), true, kErrCannotRead, {msg::kNoSyncByte}, {}},
        {"S-TMCC of 188 bytes", true, dir.File("p188.trp"), true, kErrRefused, {msg::kPacket188}, {}},
        {"S-TMCC of 208 bytes, declined", true, dir.File("p208.trp"), false, kErrCancelled, {}, {msg::kPacket208}},
        {"S-TMCC of 208 bytes, no super-frame", true, dir.File("p208.trp"), true, kErrCannotRead, {msg::kNoSuperFrameIndicator}, {msg::kPacket208}},
        {"S-TMCC without a super-frame", true, dir.File("p204.trp"), true, kErrCannotRead, {msg::kNoSuperFrameIndicator}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi u;
        u.answer = c.answer;
        TsFileFacts f;
        f.tsId = 77;
        EXPECT_EQ(c.sTmcc ? ProbeSTmcc(c.path, f, u) : ProbePlainTs(c.path, f, u), c.rc);
        EXPECT_EQ(u.Texts(), c.boxes);
        EXPECT_EQ(u.questions, c.questions);
        EXPECT_EQ(f.tsId, 77);  // untouched
    }
}

}  // namespace
}  // namespace plexor
