/*
 * Checks that CDemuxWriter splits a multiplexed stream into one file per TS, with basic
 * information placed after the first 188 bytes of each packet. The tests build a multiplex, read
 * it with CDemuxReader, give each TS an output path and a save flag, then run the writer on that
 * document. The outputs are compared with the source streams and with the sizes that follow from
 * slots, frames and super-frames. Further tests cover the choice of configuration, other packet
 * sizes, cut input, cancelling and the message for each failure.
 */
#include "plexor/core/CDemuxWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "plexor/core/CDemuxReader.h"
#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor {
namespace {

using namespace plexor::test;

// Returns pointers into `bytes`, so the vector must outlive the result and must not be resized;
// callers keep it in a named variable for this reason. A partial packet at the end is left out.
std::vector<const uint8_t*> Packets(const std::vector<uint8_t>& bytes, size_t size) {
    std::vector<const uint8_t*> v;
    for (size_t p = 0; p + size <= bytes.size(); p += size) v.push_back(&bytes[p]);
    return v;
}

// Keeps the reader, the document and the scripted UI together. A test calls Open, may then change
// `doc`, and calls Run, which takes the paths and save flags from that document.
class DemuxWriterTest : public ::testing::Test {
protected:
    // Opens `mux` and names an output for each TS of configuration `cursor` (TS<n>.trp), leaving out the
    // rows in `skip` (1-based, as the dialog numbers them).
    void Open(const std::string& mux, int cursor = 0, std::vector<int> skip = {}) {
        reader = std::make_unique<CDemuxReader>();
        // A fresh document also drops the cancel flag and the paths left from an earlier Open in
        // the same test.
        doc = CBsFileInfo();
        ASSERT_EQ(reader->Open(mux, doc, ui), kOk);
        while (doc.m_tmccList.Count() <= cursor) ASSERT_EQ(reader->NextPeriod(doc, ui), kOk);
        doc.m_tmccList.m_cursor = cursor;
        const CTmccElement& t = doc.m_tmccList.At(cursor);
        int row = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            CTsElement* ts = t.ActiveTs(lane);
            // Lanes without a TS are skipped and do not use up a row number.
            if (!ts) continue;
            ++row;
            ts->m_path = Out(row);
            ts->m_save = std::find(skip.begin(), skip.end(), row) == skip.end();
        }
    }
    std::string Out(int row) const { return dir.File("TS" + std::to_string(row) + ".trp"); }
    // Runs the writer on the calling thread. An error from Prepare is returned as it is, and Run
    // is then not called.
    int Run() {
        CDemuxWriter writer(doc, ui);
        if (int rc = writer.Prepare(); rc != kOk) return rc;
        return writer.Run();
    }
    TempDir dir;
    ScriptedUi ui;
    std::unique_ptr<CDemuxReader> reader;
    CBsFileInfo doc;
};

TEST_F(DemuxWriterTest, EachTsComesBackAsAnSTmccStreamOfItsOwnPackets) {
    MixedMux m = MakeMixedMux(dir, 20);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
    Open(dir.File("mux.trp"));
    ASSERT_EQ(Run(), kOk);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ui.runMessages.back(), (std::pair<int, long>{kRunDone, 1}));

    const int slots[] = {12, 12, 6, 18};
    // The information expected for the first TS, written out by hand, so that row 1 does not
    // depend on BuildBasicInfo being right. Its last two bytes are the TS ID 0x4010.
    const uint8_t infoA[8] = {0x00, 0x73, 0x3C, 0x0F, 0x03, 0xC0, 0x40, 0x10};
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE("TS" + std::to_string(row));
        const auto out = ReadFile(Out(row));
        // Each TS yields its own slots in 8 frames of 20 super-frames: for 12 slots that is 1920
        // packets.
        ASSERT_EQ(out.size(), size_t(slots[row - 1]) * 8 * 204 * 20);
        const auto packets = Packets(out, 204);
        const BasicInfo info = BuildBasicInfo(0, *doc.m_tmccList.At(0).ActiveTs(row - 1));
        std::vector<const uint8_t*> data;
        for (size_t n = 0; n < packets.size(); ++n) {
            const uint8_t* p = packets[n];
            // The multiplex replaces the first byte of its leading slots with frame bytes, so the
            // writer has to put the sync byte back.
            ASSERT_EQ(p[0], 0x47) << n;
            const size_t inFrame = n % size_t(slots[row - 1]);
            const size_t frame = n / size_t(slots[row - 1]) % 8;
            // The first packet of a frame carries 0x02, and the first frame of a super-frame adds
            // 0x01. With 12 slots, packet 0 has 0x03, packet 12 has 0x02, packet 13 has 0x00 and
            // packet 96 has 0x03 again.
            const uint8_t flags = inFrame != 0 ? 0x00 : frame == 0 ? 0x03 : 0x02;
            ASSERT_EQ(p[188], info[0] | flags) << n;
            ASSERT_EQ(std::memcmp(p + 189, info.data() + 1, 7), 0) << n;
            if (row == 1) {
                ASSERT_EQ(std::memcmp(p + 189, infoA + 1, 7), 0) << n;
            }
            if (!IsNull(p)) data.push_back(p);
        }
        if (row == 4) {
            EXPECT_TRUE(data.empty());  // the dummy: null packets only
            continue;
        }
        // The source's packets but its nulls, in order (per layer where the TS is split by PID).
        const int size = m.packetSizes[size_t(row - 1)];
        const auto source = Packets(m.sources[size_t(row - 1)], size_t(size));
        // Order is compared per PID because the two layers of a split TS occupy separate slots and
        // may interleave differently than in the source. For a PID that the TS lacks, both lists
        // are empty and match.
        for (uint16_t pid : {0x100, 0x200, 0x300, 0x310}) {
            std::vector<const uint8_t*> want, got;
            for (auto* p : source) if (PidOf(p) == pid) want.push_back(p);
            for (auto* p : data) if (PidOf(p) == pid) got.push_back(p);
            ASSERT_EQ(got.size(), want.size()) << pid;
            for (size_t i = 0; i < want.size(); ++i) {
                ASSERT_EQ(std::memcmp(got[i] + 1, want[i] + 1, 187), 0) << pid << " packet " << i;
            }
        }
        // The totals must agree too, which catches a packet with a PID outside the list above.
        EXPECT_EQ(data.size(), size_t(std::count_if(source.begin(), source.end(), [](auto* p) { return !IsNull(p); })));
    }
}

TEST_F(DemuxWriterTest, ATsSplitOverTwoModesMarksOnlyItsFirstRunOfAFrame) {
    MixedMux m = MakeMixedMux(dir, 4);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
    // Rows 1, 3 and 4 are not saved, and the loop below checks that no files appear for them.
    Open(dir.File("mux.trp"), 0, {1, 3, 4});
    ASSERT_EQ(Run(), kOk);
    for (int row : {1, 3, 4}) EXPECT_FALSE(std::filesystem::exists(Out(row))) << row;
    const auto bytes = ReadFile(Out(2));
    const auto packets = Packets(bytes, 204);
    ASSERT_EQ(packets.size(), 12u * 8 * 4);
    std::string flags;
    // Collects the two low bits of the information over two frames of 12 slots. Slot 8 begins the
    // second mode and must still read 0, since it is not the start of a frame.
    for (size_t n = 0; n < 24; ++n) flags += char('0' + (packets[n][188] & 3));
    EXPECT_EQ(flags, "300000000000200000000000");
    // HQ slots first, then the four LQ slots with the LQ PID's packets (or nulls).
    for (size_t n = 0; n < packets.size(); ++n) {
        const uint16_t pid = PidOf(packets[n]);
        if (n % 12 >= 8) EXPECT_TRUE(pid == 0x310 || pid == 0x1FFF) << n << " " << pid;
        else EXPECT_TRUE(pid == 0x300 || pid == 0x1FFF) << n << " " << pid;
    }
}

TEST_F(DemuxWriterTest, TheConfigurationUnderTheCursorIsWritten) {
    CBsFileInfo src(kModeMux);
    CTmccList& list = src.m_tmccList;
    list.AddTmcc(CTmccElement{});
    WriteFile(dir.File("1.trp"), IndexedStream(5 * 384, 0x100));
    WriteFile(dir.File("2.trp"), IndexedStream(4 * 384, 0x200));
    ASSERT_EQ(list.AddTs(AtCapacity(PlainTs(dir.File("1.trp"), 5 * 384 * 188, kTc8psk, 48, 1, 1), 48), ui), kOk);
    ASSERT_EQ(list.AddTmccAfterTs(0, CTmccElement{}, ui), kOk);
    ASSERT_EQ(list.AddTs(AtCapacity(PlainTs(dir.File("2.trp"), 4 * 384 * 188, kTc8psk, 48, 1, 1, 188, 0x4002), 48), ui), kOk);
    ASSERT_EQ(Multiplex(src, dir.File("mux.trp")), kOk);
    // The first configuration covers super-frames 0 to 4. The output must start with packet index
    // 0 of the second source, so a writer that began at the start of the file would show PID
    // 0x100.
    Open(dir.File("mux.trp"), 1);
    ASSERT_EQ(Run(), kOk);
    const auto bytes = ReadFile(Out(1));
    const auto packets = Packets(bytes, 204);
    ASSERT_EQ(packets.size(), 4u * 384);
    for (uint32_t n = 0; n < packets.size(); ++n) {
        ASSERT_EQ(PidOf(packets[n]), 0x200);
        ASSERT_EQ(IndexOf(packets[n]), n);
        ASSERT_EQ(packets[n][195], 0x02);  // TS ID 4002
    }
}

TEST_F(DemuxWriterTest, OtherPacketSizesKeepTheirsOrGrowToAnSTmccPacket) {
    MixedMux m = MakeMixedMux(dir, 4);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
    const auto mux = ReadFile(dir.File("mux.trp"));
    for (int size : {188, 208}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(37, 0x00);
        for (size_t p = 0; p < mux.size(); p += 204) {
            bytes.insert(bytes.end(), mux.begin() + ptrdiff_t(p), mux.begin() + ptrdiff_t(p + std::min(204, size)));
            bytes.insert(bytes.end(), size_t(std::max(0, size - 204)), 0xEE);
        }
        WriteFile(dir.File("x.trp"), bytes);
        Open(dir.File("x.trp"));
        ASSERT_EQ(Run(), kOk);
        // A 188-byte packet has no room for the information and grows to 204 bytes, while a
        // 208-byte packet keeps its size.
        const uint32_t outSize = CDemuxWriter::OutputPacketSize(uint32_t(size));
        EXPECT_EQ(outSize, size == 188 ? 204u : 208u);
        const auto out = ReadFile(Out(1));
        ASSERT_EQ(out.size(), 12u * 8 * 4 * outSize);
        const auto packets = Packets(out, outSize);
        const auto source = Packets(m.sources[0], 188);
        for (size_t n = 0; n < packets.size(); ++n) {
            ASSERT_EQ(std::memcmp(packets[n], source[n], 188), 0) << n;
            ASSERT_EQ(packets[n][189], 0x73) << n;
            // The last byte shows where the tail comes from: fill bytes of 0xFF for a packet that
            // grew, the 0xEE of the input for one that kept its size.
            ASSERT_EQ(packets[n][outSize - 1], size == 188 ? 0xFF : 0xEE) << n;
        }
    }
}

TEST_F(DemuxWriterTest, TheRunEndsWhereTheInputEndsOrWhenCancelled) {
    MixedMux m = MakeMixedMux(dir, 40);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
    // Cut inside packet 5 of frame 2 of super-frame 5: the period still counts super-frame 5.
    auto mux = ReadFile(dir.File("mux.trp"));
    mux.resize(5 * kSuperFrameBytes + 2 * kFrameBytes + 5 * 204 + 100);
    WriteFile(dir.File("cut.trp"), mux);
    Open(dir.File("cut.trp"));
    EXPECT_EQ(doc.m_tmccList.At(0).m_duration, 6u);
    ASSERT_EQ(Run(), kOk);
    // The first TS has slots 0 to 11, so the cut frame still gives it 5 whole packets: 480 + 24 +
    // 5 = 509.
    EXPECT_EQ(ReadFile(Out(1)).size(), (5u * 8 * 12 + 2 * 12 + 5) * 204);  // whole packets only
    // The slots of the second TS lie after the cut in that frame, so it ends with frame 1 and 504
    // packets.
    EXPECT_EQ(ReadFile(Out(2)).size(), (5u * 8 * 12 + 2 * 12) * 204);

    // Cancel: the outputs end with the frame in which the flag was seen.
    ui.runMessages.clear();
    Open(dir.File("mux.trp"));
    ui.onRun = [this](int w, long l) {
        // Progress 31 is sent after super-frame 31, and the flag is checked after a frame has been
        // written. One more frame therefore goes out: 32 * 8 + 1 = 257 frames.
        if (w == kRunProgress && l == 31) doc.m_cancel = true;
    };
    CDemuxWriter writer(doc, ui);
    ASSERT_EQ(writer.Prepare(), kOk);
    EXPECT_EQ(writer.TotalSuperFrames(), 40u);
    ASSERT_EQ(writer.Start(), kOk);
    writer.Wait();
    EXPECT_EQ(writer.Result(), kErrCancelled);
    EXPECT_EQ(ReadFile(Out(1)).size(), (32u * 8 + 1) * 12 * 204);
    EXPECT_EQ(ui.runMessages, (std::vector<std::pair<int, long>>{{kRunProgress, 31}, {kRunDone, 0}}));
}

TEST_F(DemuxWriterTest, FailuresShowTheirMessages) {
    MixedMux m = MakeMixedMux(dir, 3);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
    std::filesystem::create_directory(dir.File("folder"));
    struct Case {
        const char* name;
        std::function<void(CBsFileInfo&)> change;
        int rc;
        std::string message;
    };
    const Case cases[] = {
        {"no configuration", [](CBsFileInfo& d) { d.m_tmccList = CTmccList(); }, kErrNoTmcc, msg::kNotFoundTmcc},
        {"no TS",
         [](CBsFileInfo& d) {
             d.m_tmccList = CTmccList();
             d.m_tmccList.AddTmcc(CTmccElement{});
         },
         kErrNoTs, msg::kNotFoundTs},
        {"nothing chosen",
         [](CBsFileInfo& d) {
             // All four TS lose their save flag, the dummy included; a single one left on would be
             // enough to run.
             for (int l = 0; l < 4; ++l) d.m_tmccList.At(0).ActiveTs(l)->m_save = 0;
         },
         kErrNoTs, msg::kSelectTsToSave},
        {"a path without a folder", [](CBsFileInfo& d) { d.m_tmccList.At(0).ActiveTs(2)->m_path = "TS3.trp"; },
         kErrNoDrive, msg::WithPath(msg::kFileNotOpenNoDrive, "TS3.trp")},
        {"an output that cannot be made",
         [this](CBsFileInfo& d) { d.m_tmccList.At(0).ActiveTs(1)->m_path = dir.File("folder"); }, kErrFileNotOpen,
         msg::WithPath(msg::kErrFileNotOpen, dir.File("folder"))},
        {"the input gone", [this](CBsFileInfo& d) { d.m_path = dir.File("gone.trp"); }, kErrFileNotOpen,
         msg::WithPath(msg::kErrFileNotOpen, dir.File("gone.trp"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a complete, valid document, and `change` spoils one thing in it.
        // The boxes are cleared so that exactly one message is expected.
        Open(dir.File("mux.trp"));
        c.change(doc);
        ui.boxes.clear();
        EXPECT_EQ(Run(), c.rc);
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.message});
    }
}

}  // namespace
}  // namespace plexor
