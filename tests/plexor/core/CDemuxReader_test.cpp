/*
 * Checks how CDemuxReader turns a multiplexed stream back into a document of configurations and
 * their TS. Most tests first build a stream with Multiplex, open it with the reader and compare
 * the recovered model with what went in. Open delivers the first configuration, and each
 * NextPeriod call appends the next one until AtEnd is true, after which it returns kErrNoTmcc. The
 * remaining tests feed damaged, foreign or hand-made files and look at the message shown through
 * ScriptedUi and at the state of the document.
 */
#include "plexor/core/CDemuxReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor {
namespace {

using namespace plexor::test;

class DemuxReaderTest : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedUi ui;
};

// Expected values of one TS: its ID, its contract slots, and mode and slot count for the high
// (m_layer[0]) and low (m_layer[1]) layer. A TS with a single layer has kModeUnused and 0 in the
// second pair.
struct TsView {
    uint16_t id;
    uint16_t slots;
    int32_t hq;
    uint32_t hqSlots;
    int32_t lq;
    uint32_t lqSlots;
};

// Compares the active TS of a configuration, in lane order, with the list. The count is asserted
// first so that a missing TS stops the check before the elements are compared. Start and duration
// must equal those of the configuration, and the path must be empty because the reader does not
// choose output names.
void ExpectTs(const CTmccElement& t, const std::vector<TsView>& want) {
    ASSERT_EQ(t.ActiveCount(), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const CTsElement* ts = t.ActiveTs(int(i));
        ASSERT_NE(ts, nullptr) << i;
        EXPECT_EQ(ts->m_kind, kModeDemux);
        EXPECT_EQ(ts->m_tsId, want[i].id) << i;
        EXPECT_EQ(ts->m_contractSlots, want[i].slots) << i;
        EXPECT_EQ(ts->m_layer[0].m_mode, want[i].hq) << i;
        EXPECT_EQ(ts->m_layer[0].m_slots, want[i].hqSlots) << i;
        EXPECT_EQ(ts->m_layer[1].m_mode, want[i].lq) << i;
        EXPECT_EQ(ts->m_layer[1].m_slots, want[i].lqSlots) << i;
        EXPECT_EQ(ts->m_start, t.m_start) << i;
        EXPECT_EQ(ts->m_duration, t.m_duration) << i;
        EXPECT_EQ(ts->m_relativeNo, int(i)) << i;
        EXPECT_TRUE(ts->m_path.empty());
    }
}

TEST_F(DemuxReaderTest, OneConfigurationIsReadBackWithItsTs) {
    MixedMux m = MakeMixedMux(dir, 20);
    // These fields are set to non-zero values so that the checks below can tell a value read from
    // the stream from a default. The first and last entries set in m_extField show that both
    // positions survive.
    m.doc.m_tmccList.Last()->m_switchOn = 1;
    m.doc.m_tmccList.Last()->m_upLink = 0x9;
    m.doc.m_tmccList.Last()->m_extFlag = 1;
    m.doc.m_tmccList.Last()->m_extField[0] = 0x0ABC;
    m.doc.m_tmccList.Last()->m_extField[3] = 0x1234;
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);

    CDemuxReader reader;
    CBsFileInfo doc;
    ASSERT_EQ(reader.Open(dir.File("mux.trp"), doc, ui), kOk);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(doc.m_mode, kModeDemux);
    EXPECT_EQ(doc.m_path, dir.File("mux.trp"));
    EXPECT_EQ(doc.m_packetSize, 204);
    EXPECT_EQ(doc.m_dataOffset, 0u);
    EXPECT_EQ(doc.m_fileSize, 20u * kSuperFrameBytes);
    ASSERT_EQ(doc.m_tmccList.Count(), 1);
    const CTmccElement& t = doc.m_tmccList.At(0);
    EXPECT_EQ(t.m_start, 0u);
    EXPECT_EQ(t.m_duration, 20u);
    EXPECT_EQ(t.m_switchOn, 1u);
    EXPECT_EQ(t.m_upLink, 0x9);
    EXPECT_EQ(t.m_extFlag, 1u);
    EXPECT_EQ(t.m_extField[0], 0x0ABC);
    EXPECT_EQ(t.m_extField[3], 0x1234);
    EXPECT_EQ(t.m_slotMap[0], 0);
    EXPECT_EQ(t.m_slotMap[12], 3);   // the dummy follows the other TC8PSK TS
    // Slots are grouped by mode, not by TS: 12 slots of TS 0 come first, so the 18 dummy slots
    // with the same mode start at slot 12.
    EXPECT_EQ(t.m_slotMap[44], 1);   // the LQ layer comes last
    // The contract slots add up to the whole frame: 12 + 12 + 6 + 18 = 48. The second TS splits
    // its 12 into 8 and 4, and those 4 are the slots from 44 on.
    ExpectTs(t, {{0x4010, 12, kTc8psk, 12, kModeUnused, 0},
                 {0x4011, 12, kQpsk34, 8, kBpsk, 4},
                 {0x4012, 6, kQpsk12, 6, kModeUnused, 0},
                 {0xFFFE, 18, kTc8psk, 18, kModeUnused, 0}});
    EXPECT_TRUE(reader.AtEnd());
    // Asking for more at the end is an error that leaves the list as it was.
    EXPECT_EQ(reader.NextPeriod(doc, ui), kErrNoTmcc);
    EXPECT_EQ(doc.m_tmccList.Count(), 1);
}

TEST_F(DemuxReaderTest, ConfigurationsAreReadOnePeriodAtATime) {
    // Configuration 1 takes effect at super-frame 12; its information goes out from super-frame 10.
    CBsFileInfo src(kModeMux);
    CTmccList& list = src.m_tmccList;
    list.AddTmcc(CTmccElement{});
    WriteFile(dir.File("1.trp"), IndexedStream(12 * 384, 0x100));
    WriteFile(dir.File("2.trp"), IndexedStream(5 * 192, 0x200));
    // 48 slots in 8 frames carry 384 packets per super-frame, so 12 * 384 packets last exactly 12
    // super-frames.
    ASSERT_EQ(list.AddTs(AtCapacity(PlainTs(dir.File("1.trp"), 12 * 384 * 188, kTc8psk, 48, 1, 1, 188, 0x4001), 48), ui), kOk);
    ASSERT_EQ(list.AddTmccAfterTs(0, CTmccElement{}, ui), kOk);
    // In this mode 48 slots carry the packets of 24, which is 192 per super-frame; 5 * 192 packets
    // therefore last 5 super-frames.
    ASSERT_EQ(list.AddTs(AtCapacity(PlainTs(dir.File("2.trp"), 5 * 192 * 188, kQpsk12, 48, 1, 1, 188, 0x4002), 24), ui), kOk);
    ASSERT_EQ(Multiplex(src, dir.File("mux.trp")), kOk);

    CDemuxReader reader;
    CBsFileInfo doc;
    ASSERT_EQ(reader.Open(dir.File("mux.trp"), doc, ui), kOk);
    ASSERT_EQ(doc.m_tmccList.Count(), 1);
    EXPECT_EQ(doc.m_tmccList.At(0).m_duration, 12u);
    EXPECT_FALSE(reader.AtEnd());
    ASSERT_EQ(reader.NextPeriod(doc, ui), kOk);
    ASSERT_EQ(doc.m_tmccList.Count(), 2);
    // The cursor moves to the configuration that was just appended.
    EXPECT_EQ(doc.m_tmccList.m_cursor, 1);
    const CTmccElement& second = doc.m_tmccList.At(1);
    EXPECT_EQ(second.m_start, 12u);
    EXPECT_EQ(second.m_duration, 5u);
    EXPECT_EQ(second.m_order, 1);
    ExpectTs(second, {{0x4002, 48, kQpsk12, 48, kModeUnused, 0}});
    // The first configuration must be unchanged after the second has been read.
    ExpectTs(doc.m_tmccList.At(0), {{0x4001, 48, kTc8psk, 48, kModeUnused, 0}});
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.NextPeriod(doc, ui), kErrNoTmcc);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DemuxReaderTest, OtherPacketSizesAndALeadInAreFound) {
    MixedMux m = MakeMixedMux(dir, 6);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
    const auto mux = ReadFile(dir.File("mux.trp"));
    struct Case {
        const char* name;
        int size;      // packets cut or padded to this size
        size_t lead;   // bytes of other data before the first packet
    };
    const Case cases[] = {{"100 bytes ahead", 204, 100}, {"208-byte packets", 208, 0}, {"188-byte packets", 188, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.lead, 0x47);  // sync-like bytes that lead nowhere
        // Rebuilds the stream with another packet size. For 208 the whole 204 bytes are copied and
        // 4 bytes of 0xEE follow; for 188 the last 16 bytes are dropped and nothing is added.
        for (size_t p = 0; p < mux.size(); p += 204) {
            bytes.insert(bytes.end(), mux.begin() + ptrdiff_t(p), mux.begin() + ptrdiff_t(p + std::min(204, c.size)));
            bytes.insert(bytes.end(), size_t(std::max(0, c.size - 204)), 0xEE);
        }
        WriteFile(dir.File("x.trp"), bytes);
        CDemuxReader reader;
        CBsFileInfo doc;
        ASSERT_EQ(reader.Open(dir.File("x.trp"), doc, ui), kOk);
        EXPECT_EQ(doc.m_packetSize, c.size);
        EXPECT_EQ(doc.m_dataOffset, c.lead);
        ASSERT_EQ(doc.m_tmccList.Count(), 1);
        EXPECT_EQ(doc.m_tmccList.At(0).m_duration, 6u);
        EXPECT_EQ(doc.m_tmccList.At(0).ActiveCount(), 4);
        // The start offset of a TS counts from the beginning of the file, so it includes the
        // lead-in.
        EXPECT_EQ(doc.m_tmccList.At(0).ActiveTs(0)->m_startOffset, c.lead);
    }
}

TEST_F(DemuxReaderTest, StreamsThatCannotBeReadFailWithTheirMessage) {
    MixedMux m = MakeMixedMux(dir, 6);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
    auto mux = ReadFile(dir.File("mux.trp"));
    auto broken = mux;
    broken[3 * kSuperFrameBytes] = 0x47;  // super-frame 3 loses its frame bytes
    WriteFile(dir.File("broken.trp"), broken);
    WriteFile(dir.File("plain.trp"), IndexedStream(2000, 0x100, 204));
    WriteFile(dir.File("zeros.trp"), std::vector<uint8_t>(200000, 0));
    // 11 * 204 + 1 bytes end just after the first byte of packet 11, so the last frame byte is
    // present but most of the super-frame is not.
    WriteFile(dir.File("short.trp"), std::vector<uint8_t>(mux.begin(), mux.begin() + 11 * 204 + 1));
    std::filesystem::create_directory(dir.File("folder"));
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {dir.File("missing.trp"), msg::WithPath(msg::kFileNotFound, dir.File("missing.trp"))},
        {dir.File("folder"), msg::kInputNotOpen},
        {dir.File("zeros.trp"), msg::kCannotGetTmcc},
        {dir.File("plain.trp"), msg::kCannotGetTmcc},
        {dir.File("broken.trp"), msg::kCannotGetTmcc},
        {dir.File("short.trp"), msg::kCannotGetTmcc},
    };
    for (const auto& c : cases) {
        ScriptedUi u;
        CDemuxReader reader;
        // The document is given a path and a mode beforehand, because a failed Open must leave it
        // as it was.
        CBsFileInfo doc(kModeMux);
        doc.m_path = "kept";
        EXPECT_NE(reader.Open(c.path, doc, u), kOk) << c.path;
        EXPECT_EQ(u.Texts(), std::vector<std::string>{c.message}) << c.path;
        EXPECT_EQ(doc.m_path, "kept");
        EXPECT_EQ(doc.m_tmccList.Count(), 0);
    }
}

TEST_F(DemuxReaderTest, APeriodReachingPastTwoGigabytesEndsTheSearch) {
    // A sparse file of 27414 super-frames with only the bytes the search reads: the frame bytes of
    // packets 0, 1, 10 and 11, the information of super-frame 0 (order 0) and the order of every
    // super-frame.
    const std::string path = dir.File("big.trp");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // 27414 is the first count whose end lies past 2^31 bytes: 27413 * 78336 is 2147424768, and
    // one more super-frame gives 2147503104.
    constexpr uint64_t kCount = 27414;
    // Extending the file with ftruncate makes it read as zeros without storing two gigabytes. The
    // single bytes written below are the parts that differ.
    ASSERT_EQ(::ftruncate(fd, off_t(kCount * kSuperFrameBytes)), 0);
    auto put = [fd](uint64_t at, uint8_t b) { return ::pwrite(fd, &b, 1, off_t(at)) == 1; };
    for (uint64_t sf = 0; sf < kCount; ++sf) {
        const uint64_t at = sf * kSuperFrameBytes;
        ASSERT_TRUE(put(at, 0x1B) && put(at + 204, 0x95) && put(at + 10 * 204, 0xA3) && put(at + 11 * 204, 0x40));
        ASSERT_TRUE(put(at + 2 * 204, 0x07));  // order 0; the top of mode code 15: an empty table
    }
    // Five sync bytes one packet apart, at packets 48 to 52, let the reader find the 204-byte
    // packet size; the rest of the file has none.
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(put(48 * 204 + uint64_t(k) * 204, 0x47));  // a packet grid
    ::close(fd);

    CDemuxReader reader;
    CBsFileInfo doc;
    // Crossing the limit gives a message but is not a failure: the period is kept with its full
    // duration and the reader counts as finished.
    ASSERT_EQ(reader.Open(path, doc, ui), kOk);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::kOver2G});
    ASSERT_EQ(doc.m_tmccList.Count(), 1);
    EXPECT_EQ(doc.m_tmccList.At(0).m_duration, kCount);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.NextPeriod(doc, ui), kErrNoTmcc);
}

}  // namespace
}  // namespace plexor
