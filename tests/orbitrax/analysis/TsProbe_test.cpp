/*
 * Tests how a file's kind is found: first the packet size and start offset from runs of 0x47, then
 * whether the units carry ISDB-T, S-TMCC or M-TMCC information. DetectPacketSizeInBlock and
 * DetectPacketSize are run on the same buffers, in memory and through a file. ProbeFile is run on
 * generated streams, with flags that turn the ISDB-T and the TMCC checks on separately. When a
 * check fails or is not asked for, the result falls back to a plain transport stream.
 */
#include "orbitrax/analysis/TsProbe.h"

#include <gtest/gtest.h>

#include "tests/support/IsdbStreams.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace orbitrax::analysis {
namespace {

using test::Bytes;
using test::TempFile;

// Buffer of `size` zero bytes with 0x47 at the given positions.
Bytes SyncAt(size_t size, std::initializer_list<size_t> starts, size_t step, int count) {
    Bytes b(size, 0x00);
    for (size_t s : starts) {
        // Positions are not checked against the size, so the last one, s + (count - 1) * step,
        // must lie inside the buffer.
        for (int k = 0; k < count; ++k) b[s + k * step] = 0x47;
    }
    return b;
}

struct SizeCase {
    const char* name;
    Bytes data;
    int offset;        // -1: nothing found
    uint16_t size;
};

std::vector<SizeCase> SizeCases() {
    // Position 0 starts a valid run for either size, so the result depends only on the order in
    // which sizes are tried.
    Bytes both(20000, 0x00);  // 0x47 on both the 188 and the 204 grid from 0
    for (size_t p = 0; p < both.size(); p += 188) both[p] = 0x47;
    for (size_t p = 0; p < both.size(); p += 204) both[p] = 0x47;
    Bytes fourThenFive = SyncAt(20000, {0}, 188, 4);  // four in a row at 0 do not count
    // Five sync bytes at 7, 211, 415, 619 and 823. The search must give up the run at 0, which
    // ends at 564, and still find this one.
    for (size_t p = 7; p < 7 + 5 * 204; p += 204) fourThenFive[p] = 0x47;
    return {
        {"plain 188", SyncAt(20000, {0}, 188, 6), 0, 188},
        {"plain 204", SyncAt(20000, {0}, 204, 6), 0, 204},
        {"plain 208", SyncAt(20000, {0}, 208, 6), 0, 208},
        {"plain 192", SyncAt(20000, {0}, 192, 6), 0, 192},
        {"four sync bytes are not enough", SyncAt(20000, {0}, 188, 4), -1, 0},
        {"search goes on past a run of four", fourThenFive, 7, 204},
        {"188 is tried before 204", both, 0, 188},
        {"late start", SyncAt(20000, {300}, 188, 5), 300, 188},
        {"nothing but zeros", Bytes(20000, 0x00), -1, 0},
        {"shorter than five units", SyncAt(800, {0}, 188, 4), -1, 0},
    };
}

TEST(TsProbe, PacketSizeInBlockAndFile) {
    for (const SizeCase& c : SizeCases()) {
        SCOPED_TRACE(c.name);
        uint16_t size = 0;
        // The block version returns the offset and hands back the size by pointer; the file
        // version below returns 1 or an error code and puts both into the summary.
        const int at = DetectPacketSizeInBlock(c.data.data(), c.data.size(), &size);
        EXPECT_EQ(at, c.offset);
        if (c.offset >= 0) {
            EXPECT_EQ(size, c.size);
        }

        TempFile f(c.data);
        PacketReader reader;
        ASSERT_EQ(reader.Open(f.Path()), 0);
        AnalysisSummary s;
        const int r = DetectPacketSize(reader, kSearchLength, s);
        if (c.offset < 0) {
            EXPECT_EQ(r, kErrNoPacketSize);
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(s.packetSize, c.size);
            EXPECT_EQ(s.startOffset, c.offset);
        }
    }
}

TEST(TsProbe, FileSearchStopsAtSearchLength) {
    TempFile f(SyncAt(30000, {kSearchLength + 10}, 188, 6));
    PacketReader reader;
    ASSERT_EQ(reader.Open(f.Path()), 0);
    AnalysisSummary s;
    EXPECT_EQ(DetectPacketSize(reader, kSearchLength, s), kErrNoPacketSize);
    // A length of kSearchLength + 11 makes kSearchLength + 10 the last offset tried, just enough
    // to reach the first sync byte. The reader is the one already searched above.
    EXPECT_EQ(DetectPacketSize(reader, kSearchLength + 11, s), 1);
    EXPECT_EQ(s.startOffset, int(kSearchLength + 10));
}

TEST(TsProbe, StartMovesBackToFirstUnitOnTheGrid) {
    test::Stream st;
    st.AddNulls(60);
    Bytes data = st.Units(188, 0, 300 - 188);  // first whole packet at 112, but...
    std::fill(data.begin() + 112, data.begin() + 300, 0x00);  // ...its sync byte is gone: first 0x47 at 300
    TempFile f(data);
    AnalysisSummary s;
    IsdbtInfo info;
    const ProbeResult r = ProbeFile(f.Path(), false, false, s, info);
    EXPECT_EQ(r.code, kProbeTs);
    EXPECT_EQ(s.packetSize, 188);
    // The run of sync bytes begins at 300, and 300 - 188 = 112 still lies in the file, so the
    // start moves back one unit even though there is no 0x47. Another step would go below 0.
    EXPECT_EQ(s.startOffset, 112);
}

TEST(TsProbe, OpenFailureAndNoPacketSize) {
    AnalysisSummary s;
    s.packetSize = 204;
    IsdbtInfo info;
    EXPECT_EQ(ProbeFile("/nonexistent/dir/file.ts", true, true, s, info).code, kErrOpen);
    // If the file can't be opened, the summary keeps what it held before.
    EXPECT_EQ(s.packetSize, 204);
    TempFile f(Bytes(50000, 0x11));
    EXPECT_EQ(ProbeFile(f.Path(), true, true, s, info).code, kProbeNoPacketSize);
}

TEST(TsProbe, IsdbtWithIipAndFrameHead) {
    test::IsdbtSpec spec;
    spec.iip = test::IsdbtIip(3, 2, false);
    TempFile f(test::IsdbtFile(spec));
    AnalysisSummary s;
    IsdbtInfo info;
    const ProbeResult r = ProbeFile(f.Path(), true, true, s, info);
    ASSERT_EQ(r.code, kProbeIsdbt);
    EXPECT_EQ(info.iipPid, 0x1FF0);
    EXPECT_EQ(info.tmccIdentifier, 2);
    EXPECT_EQ(info.current.mode, 3);
    EXPECT_EQ(info.current.guardInterval, 2);
    // Mode 3 with guard value 2 (1/8) gives the length; the frame head at unit 5 is the builder's
    // default.
    EXPECT_EQ(info.frameLength, 9216u);  // 2 x 1152 x 4
    EXPECT_EQ(info.firstFrameHead, 5u);
}

TEST(TsProbe, IsdbtRefusals) {
    struct Case {
        const char* name;
        test::IsdbtSpec spec;
        bool checkIsdbt;
    };
    std::vector<Case> cases;
    test::IsdbtSpec noIipBit;
    noIipBit.tmccIdentifier = 0;  // bit 7 of byte 188 clear: no ISDB-T information
    cases.push_back({"no ISDB-T information", noIipBit, true});
    test::IsdbtSpec fewIip;
    fewIip.units = 30;  // only three IIPs
    cases.push_back({"three IIPs", fewIip, true});
    cases.push_back({"check not asked for", test::IsdbtSpec{}, false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a valid IIP, so each is refused for the reason in its name and not for
        // bad contents.
        c.spec.iip = test::IsdbtIip(3, 2, false);
        TempFile f(test::IsdbtFile(c.spec));
        AnalysisSummary s;
        IsdbtInfo info;
        // A value no probe would leave here, to show that the field is reset even when the ISDB-T
        // check is off.
        info.iipPid = 77;
        EXPECT_EQ(ProbeFile(f.Path(), c.checkIsdbt, false, s, info).code, kProbeTs);
        EXPECT_EQ(info.iipPid, -1);  // an earlier IIP PID is forgotten
    }
}

TEST(TsProbe, IsdbtIipWithAdaptationFieldIsRefused) {
    test::IsdbtSpec spec;
    spec.iip = test::IsdbtIip(3, 2, false);
    Bytes data = test::IsdbtFile(spec);
    // Byte 3 of a packet holds adaptation_field_control. With units of 204 bytes and an IIP every
    // 10 units, the IIPs before this one, at units 0, 10 and 20, are left intact.
    data[size_t(30 * 204 + 3)] |= 0x20;  // fourth IIP (unit 30) gets adaptation_field_control 11
    TempFile f(data);
    AnalysisSummary s;
    IsdbtInfo info;
    EXPECT_EQ(ProbeFile(f.Path(), true, false, s, info).code, kProbeTs);
}

TEST(TsProbe, Stmcc) {
    const Bytes record = {0x45, 0x2C, 0x10, 0x00, 0x00, 0x40, 0x01};
    struct Case {
        const char* name;
        int period, first;
        int code;
    };
    const Case cases[] = {
        {"period 4", 4, 3, kProbeStmcc},
        {"period 26", 26, 0, kProbeStmcc},
        {"period over 26", 30, 0, kProbeTs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A super-frame is 8 periods, so period 26 needs 208 units and 416 units hold exactly two.
        // A shorter file would leave the longest accepted period with less than that.
        TempFile f(test::StmccFile(416, c.period, c.first, record));
        AnalysisSummary s;
        IsdbtInfo info;
        const ProbeResult r = ProbeFile(f.Path(), false, true, s, info);
        EXPECT_EQ(r.code, c.code);
        if (c.code == kProbeStmcc) {
            EXPECT_EQ(r.stmccPeriod, uint32_t(c.period));
            // The start moves to the first super-frame mark: unit 3 gives 3 * 204 = 612.
            EXPECT_EQ(s.startOffset, c.first * 204);
        }
    }
}

TEST(TsProbe, StmccRecordsMustAgree) {
    Bytes data = test::StmccFile(416, 4, 0, {0x45, 0x2C, 0x10, 0, 0, 0x40, 0x01});
    // One flipped bit in one record is enough to turn the file back into a plain transport stream,
    // although all frame and super-frame marks are in place.
    data[2 * 204 + 190] ^= 0x01;  // third unit from the super-frame start differs
    TempFile f(data);
    AnalysisSummary s;
    IsdbtInfo info;
    EXPECT_EQ(ProbeFile(f.Path(), false, true, s, info).code, kProbeTs);
}

TEST(TsProbe, MtmccFoundFromMidFrame) {
    TempFile f(test::MtmccFile(10, Bytes(64, 0x00), 20));
    AnalysisSummary s;
    IsdbtInfo info;
    const ProbeResult r = ProbeFile(f.Path(), false, true, s, info);
    EXPECT_EQ(r.code, kProbeMtmcc);
    EXPECT_EQ(s.packetSize, 204);
    // A frame has 48 units, so 48 - 20 = 28 remain of the cut one.
    EXPECT_EQ(s.startOffset, 28 * 204);  // first frame start after skipping 20 units
    // The same file without the TMCC check is an ordinary transport stream of 204-byte units.
    EXPECT_EQ(ProbeFile(f.Path(), false, false, s, info).code, kProbeTs);
}

}  // namespace
}  // namespace orbitrax::analysis
