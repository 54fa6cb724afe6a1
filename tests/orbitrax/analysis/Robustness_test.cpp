// Truncated and random files through the whole analysis: every outcome is a result code, never a crash,
// a hang or a read outside the data.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"
#include "orbitrax/analysis/CStreamAnalysis.h"
#include "orbitrax/analysis/PcrPidTable.h"
#include "orbitrax/analysis/StreamDescription.h"

namespace orbitrax::analysis {
namespace {

using test::Bytes;
using test::Stream;
using test::TempFile;

// The fatal assertions end this helper alone; the calling loop goes on with its next file. A
// result of 1 is demanded even for an empty file.
void AnalyseAndDescribe(const Bytes& data, ts::StreamType standard) {
    TempFile f(data);
    CStreamAnalysis a;
    const int r = a.AnalyzeFile(f.Path(), int64_t(data.size()), standard);
    ASSERT_EQ(r, 1);
    const AnalysisSummary& s = a.Summary();
    ASSERT_GE(s.startOffset, 0);
    // The start is checked for a negative value first, because the cast to unsigned would turn one
    // into a huge number.
    EXPECT_LE(uint64_t(s.startOffset) + uint64_t(s.packetCount) * s.packetSize, data.size());
    for (const StreamEntry& e : a.Tables().Entries()) {
        // Parents are used as indexes into the table, so one outside it would lead to a read past
        // its end.
        ASSERT_GE(e.parent, 0);
        ASSERT_LT(size_t(e.parent), a.Tables().Entries().size());
    }
    const StreamDescription d = DescribeStream(a, f.Path(), int64_t(data.size()), DescribeOptions{});
    EXPECT_FALSE(d.rootText.empty());
    // The result is dropped, as the point is that the call gets through on broken tables.
    BuildPcrPidTable(a.Tables());
}

Stream Rich() {
    Stream s;
    std::vector<test::Es> many;
    // 45 streams at five bytes or more make a PMT that spans packets, so cuts and flipped bytes
    // also hit sections that have to be reassembled.
    for (uint16_t i = 0; i < 45; ++i) many.push_back({uint8_t(i), uint16_t(0x400 + i), {uint16_t(0x600 + i)}});
    for (int i = 0; i < 30; ++i) {
        s.AddSection(0, test::PatSection(1, {{0, 0x10}, {1, 0x100}, {2, 0x200}}, uint8_t(i / 10)));
        s.AddSection(0x100, test::PmtSection(1, 0x401, many, 0, {0x17}));
        s.AddSection(0x200, test::PmtSection(2, 0x1FFF, {{0x85, 0x500}, {0x05, 0x501}}));
        s.AddSection(0x10, test::Section(0x40, 1, 0, Bytes(300, 0x11)));
        // Filled with 0x01, the guide claims 0x0101 = 257 tables, far more than its 200 bytes can
        // hold.
        s.AddSection(0x1FFB, test::Section(0xC7, 0, 0, Bytes(200, 0x01)));
        s.AddSection(0x17, test::Section(0xC0, 1, 0, Bytes(40, 0x00)));
        s.AddPcr(0x401, 1000ull * uint64_t(i), true);
        s.AddPes(0x402);
        s.AddPes(0x617);
    }
    return s;
}

TEST(Robustness, TruncatedFiles) {
    const Bytes full = Rich().Units(204, 0x80);
    // The lengths fall just before, on and after packet boundaries: 204 * 5 - 1 cuts the fifth
    // packet one byte short.
    for (size_t length : {size_t(0), size_t(1), size_t(187), size_t(188 * 4), size_t(204 * 5 - 1), size_t(204 * 5),
                          size_t(204 * 5 + 100), size_t(5000), full.size() / 2, full.size() - 1}) {
        SCOPED_TRACE(length);
        const Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(length));
        for (ts::StreamType standard : {ts::StreamType::Mpeg2, ts::StreamType::Dvb, ts::StreamType::Arib, ts::StreamType::Atsc}) AnalyseAndDescribe(cut, standard);
    }
}

TEST(Robustness, RandomAndMangledFiles) {
    // A fixed seed gives the same files on every run, so a failure can be repeated.
    std::mt19937 rng(2714);
    const Bytes base = Rich().Units();
    for (int round = 0; round < 40; ++round) {
        Bytes data = base;
        // Flip bytes everywhere but the sync bytes, so that the packet structure stays and the tables break.
        for (int k = 0; k < 400; ++k) {
            const size_t at = rng() % data.size();
            if (at % 188 != 0) data[at] = uint8_t(rng());
        }
        for (ts::StreamType standard : {ts::StreamType::Mpeg2, ts::StreamType::Dvb, ts::StreamType::Arib, ts::StreamType::Atsc}) AnalyseAndDescribe(data, standard);
    }
    for (int round = 0; round < 10; ++round) {
        Bytes noise(size_t(20000 + rng() % 50000));
        // About a third of the bytes become the sync value 0x47, which offers false packet starts
        // throughout the noise.
        for (uint8_t& b : noise) b = uint8_t(rng() % 3 == 0 ? 0x47 : rng());
        AnalyseAndDescribe(noise, ts::StreamType::Arib);
    }
}

}  // namespace
}  // namespace orbitrax::analysis
