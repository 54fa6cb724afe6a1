// Streams written by the multiplexer, fed to the instrument's live input monitor: it recognises them as
// the file probe does, and what it decodes of their TMCC is what the probe decodes from the same stream
// in a file, also after the multiplex has changed its configuration.

#include <gtest/gtest.h>

#include "orbitrax/analysis/CStreamAnalysis.h"
#include "orbitrax/analysis/StreamDescription.h"
#include "orbitrax/engine/CRecordEngine.h"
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

constexpr uint32_t kNum24 = 629, kDen24 = 600;  // fills 24 TC8PSK slots
constexpr uint32_t kNum48 = 629, kDen48 = 300;  // fills 48
constexpr std::size_t kSuperFrameBytes = 8 * 48 * 204;

class PlexorLiveInputTest : public ::testing::Test {
protected:
    std::string MakeTs(const std::string& name, uint32_t packets, uint16_t pid) {
        const std::string path = dir.File(name);
        WriteFile(path, IndexedStream(packets, pid, 188));
        return path;
    }
    std::vector<uint8_t> Write(CBsFileInfo& doc, const std::string& name) {
        EXPECT_EQ(Multiplex(doc, dir.File(name)), kOk);
        return ReadFile(dir.File(name));
    }
    // The file probe's analysis of `bytes` written to a file.
    void Probe(an::CStreamAnalysis& a, const std::vector<uint8_t>& bytes, const std::string& name) {
        WriteFile(dir.File(name), bytes);
        ASSERT_EQ(a.AnalyzeFile(dir.File(name), static_cast<int64_t>(bytes.size()), ts::StreamType::Arib), 1);
    }
    TempDir dir;
};

struct Monitor {
    explicit Monitor(std::vector<uint8_t> bytes) : source(std::move(bytes)), engine(source, {}) {
        EXPECT_EQ(engine.Start(ts::StreamType::Arib), 0);
    }
    ~Monitor() { engine.Stop(1); }
    orbitrax::InputFacts Facts() const { return engine.Facts(); }
    LoopSource source;
    orbitrax::CRecordEngine engine;
};

TEST_F(PlexorLiveInputTest, MTmccInformationDecodedLiveIsTheFileProbesAndFollowsAChangeOfConfiguration) {
    // Configuration 0: two TS of 24 slots for 20 super-frames; configuration 1 then one TS of 48 slots.
    // The second one's information goes out two super-frames before it takes effect.
    CBsFileInfo doc(kModeMux);
    CTmccList& list = doc.m_tmccList;
    ScriptedUi ui;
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
    second.m_start = 20;
    second.m_order = 1;
    list.AddTmcc(second);
    ASSERT_EQ(list.AddTs(PlainTs(MakeTs("c.trp", 20 * 384, 0x300), 20 * 384 * 188, kQpsk34, 48, kNum48,
                                 kDen48, 188, 0x4020),
                         ui),
              kOk);
    const std::vector<uint8_t> stream = Write(doc, "mux.trp");
    ASSERT_EQ(stream.size(), 40 * kSuperFrameBytes);

    an::CStreamAnalysis first, changed;
    Probe(first, stream, "whole.trp");
    Probe(changed, {stream.begin() + 20 * kSuperFrameBytes, stream.end()}, "tail.trp");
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
    EXPECT_EQ(m.Facts().detections, f.detections);

    // What the tree shows of it is the file's Record-mode description.
    an::DescribeOptions record;
    record.recordMode = true;
    const std::vector<an::StreamEntry> entries;
    const std::vector<an::ProgramRecord> programs;
    EXPECT_EQ(an::DescribeInput(f.type, {entries, programs, -1}, f.tmcc, record.numeric),
              an::DescribeStream(first, "mux.trp", static_cast<int64_t>(stream.size()), record));
}

TEST_F(PlexorLiveInputTest, STmccIsRecognisedLiveWithItsPeriodTmccRecordAndTables) {
    // 8 QPSK(3/4) slots and 4 BPSK slots: 12 slots a frame.
    CBsFileInfo doc(kModeSTmcc);
    doc.m_tmccList.AddTmcc(CTmccElement{});
    CTsElement ts = PlainTs(MakeTs("a.trp", 8 * 384, 0x100), 8 * 384 * 188, kQpsk34, 8, kNum48, kDen48);
    ts.m_layer[1] = CTsLayer{kBpsk, 4};
    ts.m_contractSlots = 12;
    ts.UpdateDuration();
    ScriptedUi ui;
    ASSERT_EQ(doc.m_tmccList.AddTs(ts, ui), kOk);
    const std::vector<uint8_t> stream = Write(doc, "s.trp");
    an::CStreamAnalysis file;
    Probe(file, stream, "copy.trp");
    ASSERT_EQ(file.Summary().format, ts::StreamType::STmcc);

    Monitor m(stream);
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
