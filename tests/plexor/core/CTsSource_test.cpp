#include "plexor/core/CTsSource.h"

#include <gtest/gtest.h>

#include <cstring>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "plexor/core/RateMath.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor {
namespace {

using namespace plexor::test;

// The ratio a / c is slots per data packet. Base is its whole part less the slot the data itself
// takes, and the divisors write the rest as unit fractions. 12 / 5 = 2 + 2 / 5 gives base 1 and
// {3, 15}: an extra null falls due every 3rd and every 15th packet.
TEST(RateStuffing, BaseAndUnitFractionDivisors) {
    struct Case {
        uint64_t a, c, base;
        std::vector<uint64_t> divisors;
    };
    const Case cases[] = {
        {1, 1, 0, {}},        // at capacity
        {2, 1, 1, {}},        // half
        {7, 3, 1, {3}},       // 7 / 3 = 2 + 1 / 3
        {12, 5, 1, {3, 15}},  // 2 / 5 = 1 / 3 + 1 / 15
        {5, 4, 0, {4}},
        {1, 2, 0, {2}},       // over capacity: no base to take off
        {3, 0, 0, {}},        // no rate
    };
    for (const auto& c : cases) {
        CRateStuffing s;
        s.Setup(c.a, c.c);
        EXPECT_EQ(s.Base(), c.base) << c.a << "/" << c.c;
        EXPECT_EQ(s.Divisors(), c.divisors) << c.a << "/" << c.c;
    }
    // A remainder whose expansion would run past 32-bit denominators stops short and does not hang.
    CRateStuffing s;
    // The ratio is 3 plus a fraction just below 1. Only bounds on the result are checked, so the
    // exact point where the expansion is cut stays open.
    s.Setup(1000000007ULL * 3 + 999999999ULL, 1000000007ULL);
    EXPECT_LE(s.Divisors().size(), 128u);
    for (uint64_t d : s.Divisors()) EXPECT_LE(d, 0x7FFFFFFFu);
}

// With base 1 and divisors 3 and 15, packet 3 is followed by 1 + 1 = 2 nulls. At packet 15 both
// divisors fall due, yet it still gets 2; the second extra goes to packet 16, which would
// otherwise get 1.
TEST(RateStuffing, CarryMovesASecondExtraToTheNextPacket) {
    CRateStuffing s;
    s.Setup(12, 5);
    std::vector<uint64_t> after;
    uint64_t slots = 0;
    for (uint64_t n = 1; n <= 16; ++n) after.push_back(s.After(n));
    for (uint64_t n = 0; n < 15; ++n) slots += 1 + after[n];
    EXPECT_EQ(after, (std::vector<uint64_t>{1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 2}));
    // 15 packets take 36 slot packets (12 / 5) once the null carried to packet 16 is counted.
    EXPECT_EQ(slots + 1, 36u);
}

class SourceTest : public ::testing::Test {
protected:
    // Pulls `count` packets from a layer: 'D' data, 'N' null.
    std::string Pattern(CTsSource& src, int count, int layer = 0, std::vector<uint32_t>* indices = nullptr) {
        std::string s;
        for (int i = 0; i < count; ++i) {
            int rc = 0;
            const uint8_t* p = src.Next(layer, rc);
            EXPECT_NE(p, nullptr);
            // A null pointer means an error, not a null packet. Stopping here leaves the string
            // shorter than count, so the caller's comparison fails too.
            if (!p) break;
            s += IsNull(p) ? 'N' : 'D';
            if (indices && !IsNull(p)) indices->push_back(IndexOf(p));
        }
        return s;
    }
    std::string Repeat(const std::string& unit, int times) {
        std::string s;
        for (int i = 0; i < times; ++i) s += unit;
        return s;
    }
    TempDir dir;
    ScriptedUi ui;
};

TEST_F(SourceTest, ModeTurnsAndRateStuffing) {
    const std::string path = dir.File("ts.trp");
    const auto bytes = IndexedStream(200);
    WriteFile(path, bytes);
    // 12-slot capacity is 27 * 629 / 1200 Mbps; the rates below are that capacity divided by the
    // ratio named.
    struct Case {
        const char* name;
        int32_t mode;
        uint32_t num, den;
        uint32_t delay;
        std::string expected;
    };
    const Case cases[] = {
        {"TC8PSK at capacity", kTc8psk, 629, 1200, 0, Repeat("D", 30)},
        {"half capacity", kTc8psk, 629, 2400, 0, Repeat("DN", 15)},
        {"7 / 3", kTc8psk, 1887, 8400, 0, Repeat("DNDNDNN", 4)},
        {"12 / 5", kTc8psk, 1887, 8640, 0,
         Repeat("DNDNDNNDNDNDNNDNDNDNNDNDNDNNDNDNDNN", 1) + "DNN"},
        {"QPSK(1/2) at its capacity", kQpsk12, 629, 2400, 0, Repeat("DN", 15)},
        {"QPSK(1/2) at half: turns first, stuffing inside the data turns", kQpsk12, 629, 4800, 0,
         Repeat("DNNN", 6)},
        {"BPSK", kBpsk, 629, 4800, 0, Repeat("DNNN", 6)},
        {"initial delay", kTc8psk, 629, 2400, 3, "NNN" + Repeat("DN", 5)},
    };
    for (const auto& c : cases) {
        CTsElement ts = PlainTs(path, bytes.size(), c.mode, 12, c.num, c.den);
        ts.m_initialDelay = c.delay;
        CTsSource src(ui);
        ASSERT_EQ(src.Open(ts), kOk) << c.name;
        std::vector<uint32_t> idx;
        EXPECT_EQ(Pattern(src, static_cast<int>(c.expected.size()), 0, &idx), c.expected) << c.name;
        for (size_t i = 0; i < idx.size(); ++i) ASSERT_EQ(idx[i], i) << c.name;  // file order
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SourceTest, EndOfFileGivesNullsAndAStartOffsetSkipsBytes) {
    const std::string path = dir.File("short.trp");
    auto bytes = IndexedStream(5, 0x100, 204);
    bytes.insert(bytes.begin(), 7, 0x00);  // junk before the first sync byte
    bytes.resize(bytes.size() + 100, 0x47);  // and a partial packet at the end
    WriteFile(path, bytes);
    CTsElement ts = PlainTs(path, bytes.size(), kTc8psk, 12, 629, 1200, 204);
    ts.m_startOffset = 7;
    CTsSource src(ui);
    ASSERT_EQ(src.Open(ts), kOk);
    std::vector<uint32_t> idx;
    EXPECT_EQ(Pattern(src, 8, 0, &idx), "DDDDDNNN");
    EXPECT_EQ(idx, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(src.CopySize(), 204);

    // 208-byte packets are read at their own stride; the slot takes their first 204 bytes.
    const std::string wide = dir.File("wide.trp");
    WriteFile(wide, IndexedStream(300, 0x100, 208));
    ASSERT_EQ(src.Open(PlainTs(wide, 300 * 208, kTc8psk, 12, 629, 1200, 208)), kOk);
    EXPECT_EQ(src.CopySize(), 204);
    idx.clear();
    EXPECT_EQ(Pattern(src, 300, 0, &idx), std::string(300, 'D'));
    for (uint32_t i = 0; i < 300; ++i) ASSERT_EQ(idx[i], i);
}

TEST_F(SourceTest, LqPidsGoToTheLqLayerAndEverythingElseToHq) {
    const std::string path = dir.File("split.trp");
    std::vector<uint8_t> bytes;
    const uint16_t pids[] = {0x100, 0x200, 0x1FFF, 0x101, 0x200, 0x100};
    for (uint32_t i = 0; i < 600; ++i) {
        auto p = IndexedPacket(pids[i % 6], i);
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    WriteFile(path, bytes);
    CTsElement ts = PlainTs(path, bytes.size(), kTc8psk, 12, 629, 1200);
    ts.m_layer[0] = CTsLayer{kTc8psk, 8};
    ts.m_layer[1] = CTsLayer{kTc8psk, 4};
    ts.m_lqPids = {0x200};
    CTsSource src(ui);
    ASSERT_EQ(src.Open(ts), kOk);
    uint32_t lastHq = 0, lastLq = 0;
    int hqNulls = 0, lqNulls = 0;
    for (int round = 0; round < 60; ++round) {
        for (int layer = 0; layer < 2; ++layer) {
            int rc = 0;
            const uint8_t* p = src.Next(layer, rc);
            ASSERT_NE(p, nullptr);
            const uint16_t pid = PidOf(p);
            const uint32_t idx = IndexOf(p);
            if (layer == 1) {
                EXPECT_TRUE(pid == 0x200 || pid == 0x1FFF) << pid;
                lqNulls += pid == 0x1FFF;
                EXPECT_GE(idx, lastLq);
                lastLq = idx;
            } else {
                EXPECT_NE(pid, 0x200);
                hqNulls += pid == 0x1FFF;
                EXPECT_GE(idx, lastHq);
                lastHq = idx;
            }
        }
    }
    // The file's own null packets went to whichever layer came first.
    EXPECT_GT(hqNulls + lqNulls, 0);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SourceTest, SplitSourceWithAFullBufferFails) {
    const std::string path = dir.File("lq-only.trp");
    WriteFile(path, IndexedStream(400, 0x200));
    CTsElement ts = PlainTs(path, 400 * 188, kTc8psk, 12, 629, 1200);
    ts.m_layer[0] = CTsLayer{kTc8psk, 8};
    ts.m_layer[1] = CTsLayer{kTc8psk, 4};
    ts.m_lqPids = {0x200};
    CTsSource src(ui);
    ASSERT_EQ(src.Open(ts), kOk);
    int rc = 0;
    EXPECT_EQ(src.Next(0, rc), nullptr);
    EXPECT_EQ(rc, kErrBufferFull);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Plexor Buffer is full!"});
}

TEST_F(SourceTest, PcrRewrittenOnlyWhereTheTsHasAReference) {
    const std::string path = dir.File("pcr.trp");
    std::vector<std::vector<uint8_t>> packets;
    for (uint32_t i = 0; i < 40; ++i) {
        if (i % 10 == 2) packets.push_back(IndexedPacket(0x100, i, 188, 5000000ULL + i));  // referenced
        else if (i % 10 == 7) packets.push_back(IndexedPacket(0x300, i, 188, 123456789ULL));  // no reference
        else packets.push_back(IndexedPacket(0x101, i));
    }
    std::vector<uint8_t> bytes;
    for (const auto& p : packets) bytes.insert(bytes.end(), p.begin(), p.end());
    WriteFile(path, bytes);
    CTsElement ts = PlainTs(path, bytes.size(), kTc8psk, 12, 629, 2400);  // half rate: PCR gaps double
    const uint64_t wrap = 600ULL << 32;
    ts.m_pcrRefs.push_back(CPcrObject{0x100, 2, wrap - 5000, 12});
    CTsSource src(ui);
    ASSERT_EQ(src.Open(ts), kOk);
    int seen = 0;
    for (int n = 0; n < 80; ++n) {
        int rc = 0;
        const uint8_t* p = src.Next(0, rc);
        ASSERT_NE(p, nullptr);
        if (IsNull(p)) continue;
        const uint32_t i = IndexOf(p);
        if (PidOf(p) == 0x100) {
            // Data packet i leaves at output position 2i.
            EXPECT_EQ(PcrOf(p), PcrAtPacket(wrap - 5000, 2, 2 * i, 12)) << i;
            EXPECT_EQ(p[10] & 0x7E, 0x7E);  // reserved bits kept
            ++seen;
        } else {
            EXPECT_EQ(std::memcmp(p, packets[i].data(), 188), 0) << i;
        }
    }
    EXPECT_EQ(seen, 4);
    EXPECT_LT(PcrAtPacket(wrap - 5000, 2, 22, 12), wrap - 5000);  // the sample wrapped
}

TEST_F(SourceTest, STmccInputStopsAtAChangeIndication) {
    const std::string path = dir.File("s.trp");
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 10; ++i) {
        auto p = IndexedPacket(0x100, i, 204);
        p[188] = i == 6 ? 0x04 : 0x00;
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    WriteFile(path, bytes);
    CTsElement ts = PlainTs(path, bytes.size(), kQpsk12, 8, 1, 1, 204);  // rate and turns play no part
    ts.m_kind = kModeMuxSTmcc;
    ts.m_layer[1] = CTsLayer{kBpsk, 4};
    CTsSource src(ui);
    ASSERT_EQ(src.Open(ts), kOk);
    std::vector<uint32_t> idx;
    std::string pattern;
    for (int n = 0; n < 12; ++n) pattern += Pattern(src, 1, n % 2, &idx);
    EXPECT_EQ(pattern, "DDDDDDNNNNNN");
    EXPECT_EQ(idx, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::kChangeIndication});
}

TEST_F(SourceTest, OpenFailuresNameTheFile) {
    CTsElement missing = PlainTs(dir.File("none.trp"), 1000, kTc8psk, 12, 1, 1);
    CTsSource src(ui);
    EXPECT_EQ(src.Open(missing), kErrFileNotOpen);
    const std::string odd = dir.File("odd.trp");
    WriteFile(odd, IndexedStream(3));
    CTsElement badSize = PlainTs(odd, 564, kTc8psk, 12, 1, 1, 100);
    EXPECT_EQ(src.Open(badSize), kErrCannotRead);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Error: File not open. : \"" + missing.m_path + "\"",
                                                    "Error: cannot read file. : \"" + odd + "\""}));
    CTsElement dummy;
    dummy.m_dummy = 1;
    dummy.m_path = "<Dummy>";
    ASSERT_EQ(src.Open(dummy), kOk);
    EXPECT_EQ(Pattern(src, 3), "NNN");
}

}  // namespace
}  // namespace plexor
