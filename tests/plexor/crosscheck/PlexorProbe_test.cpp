// Streams written by the multiplexer, read back by the instrument: by the file probe, and by the live input
// monitor of Record mode, which must recognise them as the probe does and decode the same TMCC from them,
// also after the multiplex has changed its configuration.

#include <gtest/gtest.h>

#include "orbitrax/analysis/CStreamAnalysis.h"
#include "orbitrax/analysis/StreamDescription.h"
#include "orbitrax/engine/CRecordEngine.h"
#include "plexor/core/CDemuxReader.h"
#include "plexor/core/CDemuxWriter.h"
#include "plexor/core/CMuxWriter.h"
#include "plexor/core/PlexorResult.h"
#include "tests/orbitrax/engine/RecordStreamFixture.h"
#include "tests/orbitrax/engine/SimCardFixture.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace {

using namespace plexor;
using namespace plexor::test;
namespace an = orbitrax::analysis;
using cardtest::WaitUntil;
using recordtest::LoopSource;

// Rates that fill 24 TC8PSK slots and 48 slots exactly.
constexpr uint32_t kNum24 = 629, kDen24 = 600;
// Half the denominator makes this exactly twice the 24-slot rate, so 8 * 384 packets at this rate
// last as long as 8 * 192 at the other: eight super-frames.
constexpr uint32_t kNum48 = 629, kDen48 = 300;
// Eight frames of 48 slots, with one 204-byte packet to a slot: 78336 bytes. This is the size for
// the full multiplex; a single TS split out of it takes up only its own slots.
constexpr std::size_t kSuperFrameBytes = 8 * 48 * 204;

class PlexorProbeTest : public ::testing::Test {
protected:
    std::string MakeTs(const std::string& name, uint32_t packets, uint16_t pid) {
        const std::string path = dir.File(name);
        WriteFile(path, IndexedStream(packets, pid, 188));
        return path;
    }
    // CMuxWriter is given no output path; it comes from the scripted user, so savePath has to be
    // set before Prepare. The checks are EXPECT because a fatal ASSERT does not compile in a
    // function that returns a value. After a failure the path still comes back, and it is left to
    // the caller's own assertions to stop the test.
    std::string Write(CBsFileInfo& doc, const std::string& name) {
        ui.savePath = dir.File(name);
        CMuxWriter writer(doc, ui);
        EXPECT_EQ(writer.Prepare(), kOk);
        EXPECT_EQ(writer.Run(), kOk);
        return ui.savePath;
    }
    // Arib is the standard to probe with, not the expected result: the same call yields MTmcc or
    // STmcc according to the file. The tests take 1 as the sign that the stream was recognised.
    static int Analyze(an::CStreamAnalysis& a, const std::string& path) {
        return a.AnalyzeFile(path, static_cast<int64_t>(std::filesystem::file_size(path)), ts::StreamType::Arib);
    }
    // An S-TMCC stream of 8 QPSK(3/4) slots and 4 BPSK slots: 12 slots a frame, so the frame marks are 12
    // packets apart.
    std::string WriteStmcc(const std::string& name) {
        CBsFileInfo doc(kModeSTmcc);
        doc.m_tmccList.AddTmcc(CTmccElement{});
        CTsElement ts = PlainTs(MakeTs("a.trp", 8 * 384, 0x100), 8 * 384 * 188, kQpsk34, 8, kNum48, kDen48);
        // The second layer brings the total to 8 + 4 = 12 slots, and m_contractSlots has to say
        // the same. The duration is worked out anew after these changes, before AddTs gets the
        // element.
        ts.m_layer[1] = CTsLayer{kBpsk, 4};
        ts.m_contractSlots = 12;
        ts.UpdateDuration();
        EXPECT_EQ(doc.m_tmccList.AddTs(ts, ui), kOk);
        return Write(doc, name);
    }
    TempDir dir;
    ScriptedUi ui;
};

// The IDs and slot counts are decoded from the finished file, as Analyze does not see the
// configuration. Two TS of 24 slots fill all 48, which leaves no room for a dummy TS, so
// numberOfTs is 2.
TEST_F(PlexorProbeTest, MTmccIsRecognisedWithItsTsIdsAndSlots) {
    CBsFileInfo doc(kModeMux);
    doc.m_tmccList.AddTmcc(CTmccElement{});
    ASSERT_EQ(doc.m_tmccList.AddTs(PlainTs(MakeTs("a.trp", 8 * 192, 0x100), 8 * 192 * 188, kTc8psk, 24,
                                           kNum24, kDen24, 188, 0x4010), ui), kOk);
    ASSERT_EQ(doc.m_tmccList.AddTs(PlainTs(MakeTs("b.trp", 8 * 192, 0x200), 8 * 192 * 188, kTc8psk, 24,
                                           kNum24, kDen24, 188, 0x4011), ui), kOk);
    const std::string out = Write(doc, "mux.trp");

    an::CStreamAnalysis a;
    ASSERT_EQ(Analyze(a, out), 1);
    EXPECT_EQ(a.Summary().format, ts::StreamType::MTmcc);
    EXPECT_EQ(a.Summary().packetSize, 204);
    EXPECT_EQ(a.Summary().startOffset, 0);
    const an::TmccSummary& t = a.Tmcc();
    ASSERT_EQ(t.numberOfTs, 2);
    EXPECT_EQ(t.ts[0].tsId, 0x4010);
    EXPECT_EQ(t.ts[1].tsId, 0x4011);
    EXPECT_EQ(t.ts[0].slotCount, 24);
    EXPECT_EQ(t.ts[1].slotCount, 24);
    EXPECT_EQ(t.ts[0].firstModulation, t.ts[1].firstModulation);
    EXPECT_EQ(t.ts[0].firstSlots, 24);
}

TEST_F(PlexorProbeTest, STmccIsRecognisedWithItsSlotPeriod) {
    const std::string out = WriteStmcc("s.trp");

    an::CStreamAnalysis a;
    ASSERT_EQ(Analyze(a, out), 1);
    EXPECT_EQ(a.Summary().format, ts::StreamType::STmcc);
    EXPECT_EQ(a.Summary().packetSize, 204);
    EXPECT_EQ(a.StmccPeriod(), 12u);
    EXPECT_EQ(a.Tmcc().numberOfTs, 1);
    // WriteStmcc gives PlainTs no ID, so this is the helper's default.
    EXPECT_EQ(a.Tmcc().ts[0].tsId, 0x4010);
}

TEST_F(PlexorProbeTest, DemultiplexedTsAreRecognisedAsSTmccWithTheirIdsAndSlots) {
    MixedMux m = MakeMixedMux(dir, 12);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
    CDemuxReader reader;
    CBsFileInfo doc;
    ASSERT_EQ(reader.Open(dir.File("mux.trp"), doc, ui), kOk);
    // The output paths have to be in the document before the writer is prepared. Lane 0 goes to
    // TS1.trp, and so on; the loop below reads the same names back.
    for (int lane = 0; lane < 4; ++lane) doc.m_tmccList.At(0).ActiveTs(lane)->m_path = dir.File("TS" + std::to_string(lane + 1) + ".trp");
    CDemuxWriter writer(doc, ui);
    ASSERT_EQ(writer.Prepare(), kOk);
    ASSERT_EQ(writer.Run(), kOk);

    struct Want {
        uint16_t id;
        uint32_t slots;
        uint8_t first, firstSlots, second, secondSlots;
    };
    // The rows take 12 + 12 + 6 + 18 = 48 slots; the last is the dummy TS that fills what the
    // three others leave free. Where there is no second layer, the decoded fields read 15 and 0.
    const Want want[] = {{0x4010, 12, 7, 12, 15, 0}, {0x4011, 12, 4, 8, 1, 4}, {0x4012, 6, 2, 6, 15, 0}, {0xFFFE, 18, 7, 18, 15, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        an::CStreamAnalysis a;
        ASSERT_EQ(Analyze(a, dir.File("TS" + std::to_string(i + 1) + ".trp")), 1);
        EXPECT_EQ(a.Summary().format, ts::StreamType::STmcc);
        EXPECT_EQ(a.Summary().packetSize, 204);
        EXPECT_EQ(a.Summary().startOffset, 0);
        // In a split TS the frame marks lie as many packets apart as the TS has slots, so the
        // period is a second check of the slot count: 6 for 0x4012, for instance.
        EXPECT_EQ(a.StmccPeriod(), want[i].slots);
        const an::TmccSummary& t = a.Tmcc();
        ASSERT_EQ(t.numberOfTs, 1);
        EXPECT_EQ(t.ts[0].tsId, want[i].id);
        EXPECT_EQ(t.ts[0].slotCount, want[i].slots);
        EXPECT_EQ(t.ts[0].firstModulation, want[i].first);
        EXPECT_EQ(t.ts[0].firstSlots, want[i].firstSlots);
        EXPECT_EQ(t.ts[0].secondModulation, want[i].second);
        EXPECT_EQ(t.ts[0].secondSlots, want[i].secondSlots);
    }
}

// The live input monitor (ARIB standard) over a source that serves `bytes` over and over.
struct Monitor {
    explicit Monitor(std::vector<uint8_t> bytes) : source(std::move(bytes)), engine(source, {}) {
        EXPECT_EQ(engine.Start(ts::StreamType::Arib), 0);
    }
    ~Monitor() { engine.Stop(1); }
    // Read while the engine is running, so each call may show a newer state. A test keeps one copy
    // when it needs to look at several fields.
    orbitrax::InputFacts Facts() const { return engine.Facts(); }
    // Declared before engine, which is built on it: members are destroyed in reverse order, so the
    // source outlives its reader.
    LoopSource source;
    orbitrax::CRecordEngine engine;
};

TEST_F(PlexorProbeTest, MTmccInformationDecodedLiveIsTheFileProbesAndFollowsAChangeOfConfiguration) {
    // Configuration 0: two TS of 24 slots for 20 super-frames; configuration 1 then one TS of 48 slots.
    // The second one's information goes out two super-frames before it takes effect.
    CBsFileInfo doc(kModeMux);
    CTmccList& list = doc.m_tmccList;
    list.AddTmcc(CTmccElement{});
    ASSERT_EQ(list.AddTs(PlainTs(MakeTs("a.trp", 20 * 192, 0x100), 20 * 192 * 188, kTc8psk, 24, kNum24,
                                 kDen24, 188, 0x4010),
                         ui),
              kOk);
    ASSERT_EQ(list.AddTs(PlainTs(MakeTs("b.trp", 20 * 192, 0x200), 20 * 192 * 188, kTc8psk, 24, kNum24,
                                 kDen24, 188, 0x4011),
                         ui),
              kOk);
    CTmccElement second;
    // This configuration starts at super-frame 20, right after the 20 * 192 / (8 * 24) = 20
    // super-frames that a.trp and b.trp fill. The AddTs that follows AddTmcc goes to this new last
    // configuration.
    second.m_start = 20;
    second.m_order = 1;
    list.AddTmcc(second);
    ASSERT_EQ(list.AddTs(PlainTs(MakeTs("c.trp", 20 * 384, 0x300), 20 * 384 * 188, kQpsk34, 48, kNum48,
                                 kDen48, 188, 0x4020),
                         ui),
              kOk);
    const std::vector<uint8_t> stream = ReadFile(Write(doc, "mux.trp"));
    ASSERT_EQ(stream.size(), 40 * kSuperFrameBytes);

    an::CStreamAnalysis first, changed;
    ASSERT_EQ(Analyze(first, dir.File("mux.trp")), 1);
    // The probe reports the configuration found at the start of a file. To get the second one from
    // it, the stream is cut at byte 20 * 78336 = 1566720, where that one begins.
    WriteFile(dir.File("tail.trp"), {stream.begin() + 20 * kSuperFrameBytes, stream.end()});
    ASSERT_EQ(Analyze(changed, dir.File("tail.trp")), 1);
    ASSERT_EQ(first.Summary().format, ts::StreamType::MTmcc);
    ASSERT_EQ(first.Tmcc().numberOfTs, 2);
    ASSERT_EQ(changed.Tmcc().numberOfTs, 1);
    ASSERT_EQ(changed.Tmcc().ts[0].tsId, 0x4020);

    Monitor m(stream);
    ASSERT_TRUE(WaitUntil([&] { return m.Facts().synced && m.Facts().tmcc == first.Tmcc(); }, 20));
    const orbitrax::InputFacts f = m.Facts();
    EXPECT_EQ(f.type, ts::StreamType::MTmcc);
    EXPECT_EQ(f.packetSize, 204u);
    // Over the loop the information changes to the second configuration's and back, without the input
    // being detected again.
    ASSERT_TRUE(WaitUntil([&] { return m.Facts().tmcc == changed.Tmcc(); }, 20));
    ASSERT_TRUE(WaitUntil([&] { return m.Facts().tmcc == first.Tmcc(); }, 20));
    // The count was taken before the two changes; an equal one shows that the TMCC was replaced
    // while the input stayed detected.
    EXPECT_EQ(m.Facts().detections, f.detections);

    // What the tree shows of it is the file's Record-mode description.
    an::DescribeOptions record;
    record.recordMode = true;
    const std::vector<an::StreamEntry> entries;
    const std::vector<an::ProgramRecord> programs;
    // An M-TMCC input is described from its TMCC alone, so the entry and program lists are empty
    // and -1 stands in the place of the transport stream ID.
    EXPECT_EQ(an::DescribeInput(f.type, {entries, programs, -1}, f.tmcc, record.numeric),
              an::DescribeStream(first, "mux.trp", static_cast<int64_t>(stream.size()), record));
}

TEST_F(PlexorProbeTest, STmccIsRecognisedLiveWithItsPeriodTmccRecordAndTables) {
    const std::vector<uint8_t> stream = ReadFile(WriteStmcc("s.trp"));
    an::CStreamAnalysis file;
    ASSERT_EQ(Analyze(file, dir.File("s.trp")), 1);
    ASSERT_EQ(file.Summary().format, ts::StreamType::STmcc);

    Monitor m(stream);
    // Sync alone is not enough here, as the comparison with file.Tmcc() needs a decoded record.
    ASSERT_TRUE(WaitUntil([&] { return m.Facts().synced && m.Facts().tmccDecodes > 0; }, 20));
    const orbitrax::InputFacts f = m.Facts();
    EXPECT_EQ(f.type, ts::StreamType::STmcc);
    EXPECT_EQ(f.packetSize, 204u);
    EXPECT_EQ(f.stmccPeriod, file.StmccPeriod());
    EXPECT_EQ(f.tmcc, file.Tmcc());
    // An S-TMCC input has tables: the analysis fills the tree.
    ASSERT_TRUE(
        WaitUntil([&] { return m.engine.Tables().phase == an::CLiveAnalysis::Phase::Classification; }, 20));
    const orbitrax::InputTables t = m.engine.Tables();
    const an::StreamDescription d = an::DescribeInput(f.type, {t.entries, t.programs, t.transportStreamId},
                                                      f.tmcc, an::NumericFormat::Hex);
    EXPECT_EQ(d.rootText, "S-TMCC  QPSK(3/4)/8, BPSK/4");
    EXPECT_FALSE(d.items.empty());
}

}  // namespace
