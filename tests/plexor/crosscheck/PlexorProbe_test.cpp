#include <gtest/gtest.h>

#include "orbitrax/analysis/CStreamAnalysis.h"
#include "plexor/core/CDemuxReader.h"
#include "plexor/core/CDemuxWriter.h"
#include "plexor/core/CMuxWriter.h"
#include "plexor/core/PlexorResult.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace {

using namespace plexor;
using namespace plexor::test;
namespace an = orbitrax::analysis;

// Rates that fill 24 TC8PSK slots and 48 slots exactly.
constexpr uint32_t kNum24 = 629, kDen24 = 600;
constexpr uint32_t kNum48 = 629, kDen48 = 300;

class PlexorProbeTest : public ::testing::Test {
protected:
    std::string MakeTs(const std::string& name, uint32_t packets, uint16_t pid) {
        const std::string path = dir.File(name);
        WriteFile(path, IndexedStream(packets, pid, 188));
        return path;
    }
    std::string Write(CBsFileInfo& doc, const std::string& name) {
        ui.savePath = dir.File(name);
        CMuxWriter writer(doc, ui);
        EXPECT_EQ(writer.Prepare(), kOk);
        EXPECT_EQ(writer.Run(), kOk);
        return ui.savePath;
    }
    static int Analyze(an::CStreamAnalysis& a, const std::string& path) {
        return a.AnalyzeFile(path, static_cast<int64_t>(std::filesystem::file_size(path)), ts::StreamType::Arib);
    }
    TempDir dir;
    ScriptedUi ui;
};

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
    // 8 QPSK(3/4) slots and 4 BPSK slots: 12 slots a frame, so the frame marks are 12 packets apart.
    CBsFileInfo doc(kModeSTmcc);
    doc.m_tmccList.AddTmcc(CTmccElement{});
    CTsElement ts = PlainTs(MakeTs("a.trp", 8 * 384, 0x100), 8 * 384 * 188, kQpsk34, 8, kNum48, kDen48);
    ts.m_layer[1] = CTsLayer{kBpsk, 4};
    ts.m_contractSlots = 12;
    ts.UpdateDuration();
    ASSERT_EQ(doc.m_tmccList.AddTs(ts, ui), kOk);
    const std::string out = Write(doc, "s.trp");

    an::CStreamAnalysis a;
    ASSERT_EQ(Analyze(a, out), 1);
    EXPECT_EQ(a.Summary().format, ts::StreamType::STmcc);
    EXPECT_EQ(a.Summary().packetSize, 204);
    EXPECT_EQ(a.StmccPeriod(), 12u);
    EXPECT_EQ(a.Tmcc().numberOfTs, 1);
    EXPECT_EQ(a.Tmcc().ts[0].tsId, 0x4010);
}

TEST_F(PlexorProbeTest, DemultiplexedTsAreRecognisedAsSTmccWithTheirIdsAndSlots) {
    MixedMux m = MakeMixedMux(dir, 12);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
    CDemuxReader reader;
    CBsFileInfo doc;
    ASSERT_EQ(reader.Open(dir.File("mux.trp"), doc, ui), kOk);
    for (int lane = 0; lane < 4; ++lane) doc.m_tmccList.At(0).ActiveTs(lane)->m_path = dir.File("TS" + std::to_string(lane + 1) + ".trp");
    CDemuxWriter writer(doc, ui);
    ASSERT_EQ(writer.Prepare(), kOk);
    ASSERT_EQ(writer.Run(), kOk);

    struct Want {
        uint16_t id;
        uint32_t slots;
        uint8_t first, firstSlots, second, secondSlots;
    };
    const Want want[] = {{0x4010, 12, 7, 12, 15, 0}, {0x4011, 12, 4, 8, 1, 4}, {0x4012, 6, 2, 6, 15, 0}, {0xFFFE, 18, 7, 18, 15, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        an::CStreamAnalysis a;
        ASSERT_EQ(Analyze(a, dir.File("TS" + std::to_string(i + 1) + ".trp")), 1);
        EXPECT_EQ(a.Summary().format, ts::StreamType::STmcc);
        EXPECT_EQ(a.Summary().packetSize, 204);
        EXPECT_EQ(a.Summary().startOffset, 0);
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

}  // namespace
