/*
 * Checks how CStreamAnalysis classifies a file and what rate, start offset and packet count it
 * derives. Each test builds a stream in memory, passes it through Analyse, which writes it to a
 * temporary file and calls AnalyzeFile, and then reads the results from the analysis object. The
 * standard passed in matters as much as the bytes, because the same data can be reported under
 * different formats. Several tests reuse one object for two runs, to pin down which results
 * survive and which are replaced.
 */
#include "orbitrax/analysis/CStreamAnalysis.h"

#include <gtest/gtest.h>

#include "tests/support/IsdbStreams.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"
#include "orbitrax/analysis/TmccDecode.h"

namespace orbitrax::analysis {
namespace {

using test::Bytes;
using test::Stream;
using test::TempFile;

// A negative length stands for the real size of the data. A test may pass a larger one to pose as
// a huge file without writing it. The temporary file is gone when this returns, so the checks rely
// only on what the object keeps.
int Analyse(CStreamAnalysis& a, const Bytes& data, ts::StreamType standard, int64_t length = -1) {
    TempFile f(data);
    return a.AnalyzeFile(f.Path(), length < 0 ? int64_t(data.size()) : length, standard);
}

// One program with PCR on 0x101 every 10 packets, 1 ms apart.
Stream PcrStream(int tens, bool secondSample = true) {
    Stream s;
    for (int i = 0; i < tens; ++i) {
        s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        s.AddSection(0x100, test::PmtSection(1, 0x101, {{0x02, 0x101}}));
        // Without later samples only round 0 carries a PCR. A PES packet takes its place in the
        // other rounds, so a round stays at ten packets: PAT, PMT, this one and seven more.
        if (i == 0 || secondSample) s.AddPcr(0x101, 27000ull * uint64_t(i), true);
        else s.AddPes(0x101);
        for (int k = 0; k < 7; ++k) s.AddPes(0x101, false);
    }
    return s;
}

TEST(CStreamAnalysis, PlainTsRateFromPcr) {
    struct Case {
        const char* name;
        size_t unit;
        ts::StreamType standard;
        ts::StreamType format;
    };
    // In the first two rows the format is simply the standard passed in; in the 192-byte row the
    // unit size overrides it.
    const Case cases[] = {
        {"188 under DVB", 188, ts::StreamType::Dvb, ts::StreamType::Dvb},
        {"204 under MPEG2", 204, ts::StreamType::Mpeg2, ts::StreamType::Mpeg2},
        {"192 is partial TS", 192, ts::StreamType::Arib, ts::StreamType::PartialTs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStreamAnalysis a;
        const Bytes data = PcrStream(50).Units(c.unit);
        ASSERT_EQ(Analyse(a, data, c.standard), 1);
        const AnalysisSummary& s = a.Summary();
        EXPECT_EQ(s.format, c.format);
        EXPECT_EQ(s.packetSize, c.unit);
        EXPECT_EQ(s.startOffset, 0);
        // The count covers all 50 rounds, but the rate covers only the span from first to last
        // PCR, 49 rounds. At 188 bytes that gives 490 * 188 * 8 bits in 0.049 s, or 15.04 Mbit/s.
        EXPECT_EQ(s.packetCount, 500u);
        // 490 units in 49 ms.
        EXPECT_NEAR(s.rate, 490.0 * double(c.unit) * 8 / 0.049 / 1e6, 1e-9);
    }
}

// A rate of -1.0 means that none could be measured, while the analysis itself still returns 1. It
// takes two PCRs with time between them: the first stream has a single sample, the second a zero
// interval.
TEST(CStreamAnalysis, RateNotMeasurable) {
    CStreamAnalysis a;
    ASSERT_EQ(Analyse(a, PcrStream(50, false).Units(), ts::StreamType::Dvb), 1);
    EXPECT_EQ(a.Summary().rate, -1.0);
    Stream backwards;
    backwards.AddSection(0, test::PatSection(1, {{1, 0x100}}));
    backwards.AddSection(0x100, test::PmtSection(1, 0x101, {}));
    backwards.AddPcr(0x101, 5000);
    backwards.AddPcr(0x101, 5000);  // no time between the samples
    backwards.AddNulls(10);
    ASSERT_EQ(Analyse(a, backwards.Units(), ts::StreamType::Dvb), 1);
    EXPECT_EQ(a.Summary().rate, -1.0);
}

// The count comes from the length argument, less the start offset, and not from the bytes on disk.
// 5000000000 does not fit in 32 bits: cut to 705032704 it would give 3750173 packets instead of
// 26595744.
TEST(CStreamAnalysis, PacketCountIs64BitArithmetic) {
    CStreamAnalysis a;
    ASSERT_EQ(Analyse(a, PcrStream(10).Units(188, 0, 5), ts::StreamType::Dvb, 5000000005ll), 1);
    EXPECT_EQ(a.Summary().startOffset, 5);
    EXPECT_EQ(a.Summary().packetCount, 5000000000u / 188);
}

TEST(CStreamAnalysis, NonTsAndMissingFile) {
    CStreamAnalysis a;
    ASSERT_EQ(Analyse(a, PcrStream(10).Units(), ts::StreamType::Dvb), 1);
    const AnalysisSummary before = a.Summary();
    // A failed open must leave the summary of the previous run untouched.
    EXPECT_EQ(a.AnalyzeFile("/nonexistent/file.ts", 1000, ts::StreamType::Dvb), kErrOpen);
    EXPECT_EQ(a.Summary().packetCount, before.packetCount);
    EXPECT_EQ(a.Summary().rate, before.rate);

    // Data without any 0x47 sync byte is still a successful analysis. Unlike the failed open, it
    // replaces the earlier results: fixed rate, no packets, empty tables.
    ASSERT_EQ(Analyse(a, Bytes(200000, 0x55), ts::StreamType::Arib), 1);
    EXPECT_EQ(a.Summary().format, ts::StreamType::NonTs);
    EXPECT_EQ(a.Summary().rate, 27.0);
    EXPECT_EQ(a.Summary().packetCount, 0u);
    EXPECT_EQ(a.Tables().Entries().size(), 0u);
}

TEST(CStreamAnalysis, IsdbtRatesAndFrameAlignment) {
    struct Case {
        const char* name;
        uint8_t tmccId;
        bool partial;
        double rate;
        uint32_t num;
    };
    // The rate is 27 * num / 1701 in Mbit/s, so 2048 gives 32.5079. Both sound rows share one TMCC
    // identifier, and the partial flag alone tells three segments from one.
    const Case cases[] = {
        {"television", 2, false, 32.507936507936506, 2048},
        {"sound, 3 segments", 3, true, 8.126984126984127, 512},
        {"sound, 1 segment", 3, false, 2.0317460317460316, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::IsdbtSpec spec;
        spec.units = 5000;
        spec.tmccIdentifier = c.tmccId;
        spec.frameHead = 5;
        spec.iip = test::IsdbtIip(1, 0, c.partial);  // 2 x 1056 = 2112 packets a frame
        Stream content = PcrStream(20);
        CStreamAnalysis a;
        ASSERT_EQ(Analyse(a, test::IsdbtFile(spec, &content), ts::StreamType::Arib), 1);
        const AnalysisSummary& s = a.Summary();
        EXPECT_EQ(s.format, ts::StreamType::IsdbT);
        EXPECT_DOUBLE_EQ(s.rate, c.rate);
        EXPECT_EQ(a.RateNumerator(), c.num);
        EXPECT_EQ(a.RateDenominator(), 1701u);
        // Only whole frames count. From unit 5, two frames of 2112 end at unit 4229 of 5000, and
        // the remaining 771 units are too few for a third.
        EXPECT_EQ(s.packetCount, 2u * 2112);
        EXPECT_EQ(s.startOffset, 5 * 204);
        EXPECT_EQ(a.Isdbt().iipPid, 0x1FF0);
        // The IIP PID and the programme inside are in the tables.
        bool iip = false, pmt = false;
        for (const StreamEntry& e : a.Tables().Entries()) {
            iip |= e.type == EntryType::IIP && e.pid == 0x1FF0 && e.packets == 500;
            pmt |= e.type == EntryType::PMT && e.pid == 0x100;
        }
        EXPECT_TRUE(iip);
        EXPECT_TRUE(pmt);
    }
}

TEST(CStreamAnalysis, IsdbFormatsOnlyUnderArib) {
    test::IsdbtSpec spec;
    spec.iip = test::IsdbtIip(3, 2, false);
    const Bytes isdbt = test::IsdbtFile(spec);
    const Bytes stmcc = test::StmccFile(416, 4, 0, {0x70, 0x20, 0x00, 0, 0, 0x40, 0x10});
    const Bytes mtmcc = test::MtmccFile(10, Bytes(64, 0));
    struct Case {
        const char* name;
        const Bytes* data;
        ts::StreamType aribFormat;
    };
    const Case cases[] = {{"ISDB-T", &isdbt, ts::StreamType::IsdbT}, {"S-TMCC", &stmcc, ts::StreamType::STmcc},
                          {"M-TMCC", &mtmcc, ts::StreamType::MTmcc}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same bytes that ARIB recognises are plain 204-byte TS under the other standards. A
        // new object for each run keeps results from carrying over.
        for (ts::StreamType standard : {ts::StreamType::Mpeg2, ts::StreamType::Dvb, ts::StreamType::Atsc}) {
            CStreamAnalysis a;
            ASSERT_EQ(Analyse(a, *c.data, standard), 1);
            EXPECT_EQ(a.Summary().format, standard);
            EXPECT_EQ(a.Summary().packetSize, 204);
        }
        CStreamAnalysis a;
        ASSERT_EQ(Analyse(a, *c.data, ts::StreamType::Arib), 1);
        EXPECT_EQ(a.Summary().format, c.aribFormat);
    }
}

TEST(CStreamAnalysis, StmccRateAndRecord) {
    // mode 7 (TC8PSK) x 4 slots... the record of the super-frame unit: TS id 0x4010.
    Bytes record(7, 0);
    // The record packs 4 bits of modulation, 6 bits of slot count and 4 bits of second modulation
    // from bit 0; the TS id fills the last two bytes.
    test::PutBits(record, 0, 4, 7), test::PutBits(record, 4, 6, 4), test::PutBits(record, 10, 4, 15);
    record[5] = 0x40, record[6] = 0x10;
    CStreamAnalysis a;
    ASSERT_EQ(Analyse(a, test::StmccFile(600, 4, 9, record), ts::StreamType::Arib), 1);
    EXPECT_EQ(a.Summary().format, ts::StreamType::STmcc);
    // Each slot adds 1.179375 Mbit/s, so four slots give 4.7175.
    EXPECT_DOUBLE_EQ(a.Summary().rate, 4 * 1.179375);
    EXPECT_EQ(a.Summary().startOffset, 9 * 204);
    EXPECT_EQ(a.StmccPeriod(), 4u);
    const TsSlotRecord& ts = a.Tmcc().ts[0];
    EXPECT_EQ(ts.tsId, 0x4010);
    EXPECT_EQ(ts.firstModulation, 7);
    EXPECT_EQ(ts.firstSlots, 4);
    EXPECT_EQ(ts.secondModulation, 15);
    EXPECT_EQ(a.Tmcc().numberOfTs, 1);
}

// Bit layout: change order in bits 0 to 4, four 10-bit pairs of modulation and slot count up to
// bit 44, 48 three-bit slot entries up to bit 188, then the two TS ids. The first 24 slots belong
// to TS 0 and the rest to TS 1, matching the 24 + 24 split of the modulations, so each TS gets
// exactly one.
Bytes TwoTsTmcc() {
    Bytes t(64, 0);
    size_t b = 5;
    test::PutBits(t, 0, 5, 3);
    const uint8_t modes[4][2] = {{7, 24}, {4, 24}, {15, 0}, {15, 0}};
    for (auto& m : modes) test::PutBits(t, b, 4, m[0]), test::PutBits(t, b + 4, 6, m[1]), b += 10;
    for (int slot = 0; slot < 48; ++slot) test::PutBits(t, b + 3 * slot, 3, slot < 24 ? 0 : 1);
    b += 144;
    test::PutBits(t, b, 16, 0x4001), test::PutBits(t, b + 16, 16, 0x4002);
    return t;
}

TEST(CStreamAnalysis, MtmccDecodesEightFrames) {
    CStreamAnalysis a;
    ASSERT_EQ(Analyse(a, test::MtmccFile(9, TwoTsTmcc()), ts::StreamType::Arib), 1);
    EXPECT_EQ(a.Summary().format, ts::StreamType::MTmcc);
    // All 48 slots at the per-slot rate of the S-TMCC test: 48 * 1.179375 = 56.61.
    EXPECT_DOUBLE_EQ(a.Summary().rate, 56.61);
    EXPECT_EQ(a.Tmcc().changeOrder, 3);
    EXPECT_EQ(a.Tmcc().numberOfTs, 2);
    EXPECT_EQ(a.Tmcc().ts[0].tsId, 0x4001);
    EXPECT_EQ(a.Tmcc().ts[0].firstModulation, 7);
    EXPECT_EQ(a.Tmcc().ts[1].firstModulation, 4);
    EXPECT_EQ(a.Tmcc().ts[1].slotCount, 24);

    // A file of fewer than eight frames keeps the fields of the last decode.
    ASSERT_EQ(Analyse(a, test::MtmccFile(5, Bytes(64, 0xEE)), ts::StreamType::Arib), 1);
    // Five frames are enough to recognise the format, though not to decode it. The 0xEE filling
    // differs from the first file, so a decode would show in the fields below.
    EXPECT_EQ(a.Summary().format, ts::StreamType::MTmcc);
    EXPECT_EQ(a.Tmcc().changeOrder, 3);
    EXPECT_EQ(a.Tmcc().ts[0].tsId, 0x4001);
}

}  // namespace
}  // namespace orbitrax::analysis
