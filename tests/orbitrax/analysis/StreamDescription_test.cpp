/*
 * Builds small streams in memory, analyses them through a temporary file and checks the tree of
 * labels and icons that describes the result. Most tests go from a stream builder through Analyse
 * to DescribeStream, then search the tree with FindLabel or render it as text. DescribeInput is
 * held against the same results, as it describes live input from copied tables without a file.
 * Labels, icons and sorting are also tested directly on hand-made entries, and the last test
 * checks the table of PCR PIDs built from the same analysis.
 */
#include "orbitrax/analysis/StreamDescription.h"

#include <gtest/gtest.h>

#include "tests/support/IsdbStreams.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"
#include "orbitrax/analysis/PcrPidTable.h"

namespace orbitrax::analysis {
namespace {

using test::Bytes;
using test::Stream;
using test::TempFile;

// The path is made up and never opened. It only supplies the name shown in the root text, so
// expected texts do not depend on the temporary file's name.
struct Analysed {
    CStreamAnalysis analysis;
    int64_t size = 0;
    std::string path = "/data/streams/sample.trp";
};

void Analyse(Analysed& a, const Bytes& data, ts::StreamType standard) {
    // The file is gone when this function returns, so descriptions made later must rest on what
    // the analysis has kept in memory.
    TempFile f(data);
    a.size = int64_t(data.size());
    // A failed ASSERT leaves only this helper, not the test that called it; the calling test goes
    // on with an unfinished analysis.
    ASSERT_EQ(a.analysis.AnalyzeFile(f.Path(), a.size, standard), 1);
}

// Program 0x21 (PMT 0x1F0): video 0x111 with the PCR, scrambled audio 0x112, private data 0x113,
// an ECM on 0x1C0; the NIT on 0x10, an SDT, null packets.
Stream Sample() {
    Stream s;
    // Each round adds its packets in a fixed order, and the PCR packet comes fifth. The PCR table
    // test relies on this when it expects the first PCR at index 4, so adding or moving a line
    // above AddPcr changes that number.
    for (int i = 0; i < 10; ++i) {
        s.AddSection(0, test::PatSection(0x7FE1, {{0, 0x10}, {0x21, 0x1F0}}));
        s.AddSection(0x1F0, test::PmtSection(0x21, 0x111, {{0x1B, 0x111}, {0x0F, 0x112}, {0x06, 0x113}}, 0, {0x1C0}));
        s.AddSection(0x10, test::Section(0x40, 1, 0, Bytes(4, 0)));
        s.AddSection(0x11, test::Section(0x42, 1, 0, Bytes(4, 0)));
        // 2700000 ticks of 27 MHz are 100 ms, so the PCR runs from 0 to 0.9 s over the ten rounds.
        s.AddPcr(0x111, 2700000ull * uint64_t(i), true);
        s.AddPes(0x112, true, 2);
        s.AddPes(0x113);
        s.AddNulls(1);
    }
    return s;
}

const DescriptionItem* FindLabel(const std::vector<DescriptionItem>& items, const std::string& prefix) {
    // The search goes depth first: an item is tested before its children, and its children before
    // its next sibling. The first label that starts with the prefix wins. The pointer leads into
    // the given vector, so the description must outlive it; null means no match.
    for (const DescriptionItem& i : items) {
        if (i.label.rfind(prefix, 0) == 0) return &i;
        if (const DescriptionItem* c = FindLabel(i.children, prefix)) return c;
    }
    return nullptr;
}

TEST(StreamDescription, TreeLabelsIconsAndOrder) {
    Analysed a;
    Analyse(a, Sample().Units(), ts::StreamType::Dvb);
    DescribeOptions o;
    o.numeric = NumericFormat::Hex;
    const StreamDescription d = DescribeStream(a.analysis, a.path, a.size, o);
    EXPECT_EQ(d.rootText, "TS \"sample.trp\", Packets:" + std::to_string(a.size / 188));
    EXPECT_EQ(d.rootIcon, 36);
    // PAT program number 0 points to the NIT and is not counted, hence Prg:1. PID 0x111 appears
    // twice, as video and as PCR. The ECM PID is known only from the PMT; no section was sent on
    // it, so its table id shows as asterisks.
    const std::string expected =
        d.rootText + "\n"
        "  PAT PID:0x0, TblID:0x0, TSID:0x7FE1, Prg:1\n"
        "    PMT PID:0x1F0, TblID:0x2, PrgNo:0x21\n"
        "      VIDEO PID:0x111, StrmTyp:0x1B\n"
        "      AUDIO_AAC PID:0x112, StrmTyp:0xF\n"
        "      DATA PID:0x113, StrmTyp:0x6\n"
        "      PCR PID:0x111\n"
        "      ECM_SECT PID:0x1C0, TblID: ****\n"
        "  NIT PID:0x10, TblID:0x40\n"
        "  SDT PID:0x11, TblID:0x42\n"
        "  NULL PID:0x1FFF\n";
    EXPECT_EQ(RenderDescription(d), expected);

    const DescriptionItem* audio = FindLabel(d.items, "AUDIO_AAC");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->icon, 54);  // scrambled
    EXPECT_EQ(FindLabel(d.items, "VIDEO")->icon, 6);
    EXPECT_EQ(FindLabel(d.items, "DATA ")->icon, 14);
    EXPECT_EQ(FindLabel(d.items, "PMT")->icon, 4);
    EXPECT_EQ(FindLabel(d.items, "NIT")->icon, 24);
    EXPECT_EQ(FindLabel(d.items, "NULL")->icon, 26);
    EXPECT_EQ(FindLabel(d.items, "ECM_SECT")->icon, 16);
    const DescriptionItem* pcr = FindLabel(d.items, "PCR");
    ASSERT_NE(pcr, nullptr);
    EXPECT_EQ(pcr->icon, 44);
    EXPECT_EQ(pcr->kind, EntryType::PCR);
    EXPECT_EQ(pcr->id, 0x111);
    // The value of a PCR item is the PID of its program's PMT, while its id is the PCR PID itself.
    EXPECT_EQ(pcr->value, 0x1F0);

    o.recordMode = true;
    // Record mode drops the file name and packet count from the root and gives the PCR item icon
    // 10 instead of 44.
    const StreamDescription rec = DescribeStream(a.analysis, a.path, a.size, o);
    EXPECT_EQ(rec.rootText, "TS");
    EXPECT_EQ(FindLabel(rec.items, "PCR")->icon, 10);
    // The live input's copy of the same tables is described as the file is in Record mode.
    const CTableAnalysis& t = a.analysis.Tables();
    const std::vector<StreamEntry> entries = t.Entries();
    const std::vector<ProgramRecord> programs = t.Programs();
    EXPECT_EQ(DescribeInput(ts::StreamType::Dvb, {entries, programs, t.TransportStreamId()}, {}, o.numeric),
              rec);
}

TEST(StreamDescription, NumberFormats) {
    struct Case {
        NumericFormat numeric;
        const char* pmt;
    };
    // One PMT in three notations: 0x1F0 is 496 or octal 0760, and program 0x21 is 33 or octal 041.
    const Case cases[] = {
        {NumericFormat::Decimal, "PMT PID:496, TblID:2, PrgNo:33"},
        {NumericFormat::Hex, "PMT PID:0x1F0, TblID:0x2, PrgNo:0x21"},
        {NumericFormat::Octal, "PMT PID:0760, TblID:02, PrgNo:041"},
    };
    Analysed a;
    Analyse(a, Sample().Units(), ts::StreamType::Dvb);
    for (const Case& c : cases) {
        DescribeOptions o;
        o.numeric = c.numeric;
        const StreamDescription d = DescribeStream(a.analysis, a.path, a.size, o);
        const DescriptionItem* pmt = FindLabel(d.items, "PMT");
        ASSERT_NE(pmt, nullptr);
        EXPECT_EQ(pmt->label, c.pmt);
    }
    // The octal prefix is put before zero as well, so 0 becomes "00" and not "0".
    EXPECT_EQ(FormatNumber(0, NumericFormat::Octal), "00");
    EXPECT_EQ(FormatNumber(255, NumericFormat::Hex), "0xFF");
}

TEST(StreamDescription, LabelsForMissingValuesAndOtherTypes) {
    // The tables stay empty, so no stream type can be looked up for any entry and StrmTyp comes
    // out as asterisks.
    CTableAnalysis t;
    struct Case {
        StreamEntry e;
        const char* label;
        int icon;
    };
    // Table id 255 stands for none. Whether that shows as asterisks or drops out of the label
    // depends on the type: EMM_PES prints "TblID: ****", IIP prints no table id at all.
    auto entry = [](uint16_t type, uint16_t pid, uint8_t tableId, uint32_t scrambling = 0) {
        StreamEntry e;
        e.type = type;
        e.pid = pid;
        e.tableId = tableId;
        e.scrambling = scrambling;
        return e;
    };
    // PID 0xFFFF likewise means no PID. A type without a name of its own is shown as # and a
    // number. Both scrambling values used here, 1 and 2, select a scrambled icon: video gets 50
    // where clear video has 6.
    const Case cases[] = {
        {entry(EntryType::VIDEO, 0x44, 255, 1), "VIDEO PID:0x44, StrmTyp: ****", 50},
        {entry(EntryType::GHOST, 0x45, 0x80), "GHOST PID:0x45", 12},
        {entry(EntryType::ROOT, 0xFFFF, 255), "#2714 PID: ****", 12},
        {entry(EntryType::STT, 0x1FFB, 0xCD), "STT PID:0x1FFB, TblID:0xCD", 30},
        {entry(EntryType::DLT, 0x500, 0xC1, 1), "DLT PID:0x500, TblID:0xC1", 62},
        {entry(EntryType::IIP, 0x1FF0, 255), "IIP PID:0x1FF0", 2},
        {entry(EntryType::ADFERR, 0x10, 255), "ADFERR PID:0x10", 20},
        {entry(EntryType::GARBAGE, 0x10, 255), "GARBAGE PID:0x10", 22},
        {entry(EntryType::CAT, 1, 1), "CAT PID:0x1, TblID:0x1", 46},
        {entry(EntryType::EMM_PES, 0x30, 255), "EMM_PES PID:0x30, TblID: ****", 18},
        {entry(EntryType::PRI, 0x31, 255), "PRI PID:0x31, TblID: ****", 34},
        {entry(EntryType::AUDIO_AC3, 0x32, 255), "AUDIO_AC3 PID:0x32, StrmTyp: ****", 28},
        {entry(EntryType::DSM_CC, 0x33, 255, 2), "DSM_CC PID:0x33, StrmTyp: ****", 60},
        {entry(EntryType::NBIT, 0x25, 0xC5), "NBIT PID:0x25, TblID:0xC5", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntryLabel(c.e, t, NumericFormat::Hex), c.label);
        EXPECT_EQ(EntryIcon(c.e, false), c.icon) << c.label;
    }
}

TEST(StreamDescription, SortIsByKindThenIdThenOrder) {
    // The keys are made to disagree: the item with the lowest id among kind 5 has the highest
    // order, and the kind 6 item has a lower id than two of kind 5. Expected by kind, id and
    // order: 5/3/7, 5/9/0, 5/9/2, 6/5/1.
    std::vector<DescriptionItem> items(4);
    items[0].kind = 6, items[0].id = 5, items[0].order = 1;
    items[1].kind = 5, items[1].id = 9, items[1].order = 2;
    items[2].kind = 5, items[2].id = 9, items[2].order = 0;
    items[3].kind = 5, items[3].id = 3, items[3].order = 7;
    items[3].children.resize(2);
    items[3].children[0].kind = 11, items[3].children[1].kind = 2;
    SortItems(items);
    EXPECT_EQ(items[0].id, 3);
    EXPECT_EQ(items[1].order, 0);
    EXPECT_EQ(items[2].order, 2);
    EXPECT_EQ(items[3].kind, 6);
    // Children are sorted too, by the same call, and move along with their parent.
    EXPECT_EQ(items[0].children[0].kind, 2);
}

TEST(StreamDescription, RootTextsOfTheIsdbFormats) {
    Analysed mtmcc;
    Bytes tmcc(64, 0);
    // After 5 bits of change order come the pairs of 4-bit mode and 6-bit slot count: mode 7 with
    // 40 slots, mode 2 with 8. The slot map from bit 45 stays zero, which gives all 48 slots to
    // the first TS.
    test::PutBits(tmcc, 5, 4, 7), test::PutBits(tmcc, 9, 6, 40), test::PutBits(tmcc, 15, 4, 2),
        test::PutBits(tmcc, 19, 6, 8);
    // The TS ids follow the slot map of 48 x 3 = 144 bits. 0x40F1 is the 16625 in the label below.
    test::PutBits(tmcc, 45 + 144, 16, 0x40F1);
    Analyse(mtmcc, test::MtmccFile(9, tmcc), ts::StreamType::Arib);
    DescribeOptions o;
    o.numeric = NumericFormat::Decimal;
    StreamDescription d = DescribeStream(mtmcc.analysis, mtmcc.path, mtmcc.size, o);
    // A super-frame is 8 frames of 48 units of 204 bytes, 78336 bytes. Nine frames hold one whole
    // super-frame, so the text ends in SF:1.
    EXPECT_EQ(d.rootText, "M-TMCC \"sample.trp\", SF:" + std::to_string(mtmcc.size / 78336));
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0].label, "TSID:16625, TC8PSK/40, QPSK(1/2)/8");
    // Live, the root names the kind only; the TS of the multiplex are listed as for the file.
    const std::vector<StreamEntry> noEntries;
    const std::vector<ProgramRecord> noPrograms;
    const StreamDescription live =
        DescribeInput(ts::StreamType::MTmcc, {noEntries, noPrograms, -1}, mtmcc.analysis.Tmcc(), o.numeric);
    EXPECT_EQ(live.rootText, "M-TMCC");
    EXPECT_EQ(live.items, d.items);
    EXPECT_TRUE(
        DescribeInput(ts::StreamType::MTmcc, {noEntries, noPrograms, -1}, {}, o.numeric).items.empty())
        << "nothing decoded yet";

    Analysed stmcc;
    Bytes record(7, 0);
    // This record starts at byte 189 of the unit, without the control byte, so its bit positions
    // are 8 lower than in the 8-byte record that DecodeStmccRecord takes. Mode 15 in the second
    // pair adds nothing to the text.
    test::PutBits(record, 0, 4, 5), test::PutBits(record, 4, 6, 3), test::PutBits(record, 10, 4, 15);
    Analyse(stmcc, test::StmccFile(420, 3, 0, record), ts::StreamType::Arib);
    // A backslash ends a directory just as a slash does, so only s.ts is left of the path.
    d = DescribeStream(stmcc.analysis, "C:\\data\\s.ts", stmcc.size, o);
    EXPECT_EQ(d.rootText, "S-TMCC \"s.ts\", QPSK(5/6)/3");
    o.recordMode = true;
    // The two spaces remain where the quoted file name would stand; live input gives the same
    // text.
    EXPECT_EQ(DescribeStream(stmcc.analysis, "x", stmcc.size, o).rootText, "S-TMCC  QPSK(5/6)/3");
    // Record mode has to be off again, because the ISDB-T and raw cases below expect the file name
    // in the root text.
    o.recordMode = false;
    EXPECT_EQ(
        DescribeInput(ts::StreamType::STmcc, {noEntries, noPrograms, -1}, stmcc.analysis.Tmcc(), o.numeric)
            .rootText,
        "S-TMCC  QPSK(5/6)/3");
    EXPECT_EQ(DescribeInput(ts::StreamType::STmcc, {noEntries, noPrograms, -1}, {}, o.numeric).rootText,
              "S-TMCC")
        << "no record decoded yet";
    EXPECT_EQ(DescribeInput(ts::StreamType::IsdbT, {noEntries, noPrograms, -1}, {}, o.numeric).rootIcon, 64);

    Analysed isdbt;
    test::IsdbtSpec spec;
    spec.iip = test::IsdbtIip(3, 2, false);
    Analyse(isdbt, test::IsdbtFile(spec), ts::StreamType::Arib);
    d = DescribeStream(isdbt.analysis, isdbt.path, isdbt.size, o);
    EXPECT_EQ(d.rootIcon, 64);
    EXPECT_EQ(d.rootText.rfind("ISDB-T \"sample.trp\", Packets:", 0), 0u);
    // The format is still decimal here, so IIP PID 0x1FF0 reads 8176.
    EXPECT_NE(FindLabel(d.items, "IIP PID:8176"), nullptr);

    Analysed raw;
    // Without a single 0x47 no packet size can be found. Analyse still expects the return value 1,
    // so such a file is a result and not an error.
    Analyse(raw, Bytes(1234, 0x01), ts::StreamType::Arib);
    d = DescribeStream(raw.analysis, raw.path, raw.size, o);
    EXPECT_EQ(d.rootText, "Non TS \"sample.trp\", FileSize:1234");
    EXPECT_EQ(d.rootIcon, 38);
    EXPECT_TRUE(d.items.empty());
}

TEST(StreamDescription, PcrPidTableForThePlayEngine) {
    Analysed a;
    Stream s = Sample();
    // The added PAT also lists program 0x22, but no PMT is ever sent on 0x1F1. With no PCR PID
    // known for it, the table keeps its single entry.
    s.AddSection(0, test::PatSection(0x7FE1, {{0x21, 0x1F0}, {0x22, 0x1F1}}));
    Analyse(a, s.Units(), ts::StreamType::Dvb);
    const PcrPidTable t = BuildPcrPidTable(a.analysis.Tables());
    ASSERT_EQ(t.entries.size(), 1u);
    EXPECT_EQ(t.entries[0].pid, 0x111);
    EXPECT_EQ(t.entries[0].firstIndex, 4);
    EXPECT_EQ(t.entries[0].firstValue, 0.0);
    // The program's streams and its PMT PID all lead to entry 0. Its ECM PID does not, although
    // the PMT names it, and neither does the NIT PID.
    for (uint16_t pid : {0x111, 0x112, 0x113, 0x1F0}) EXPECT_EQ(t.entryOfPid[pid], 0) << pid;
    EXPECT_EQ(t.entryOfPid[0x10], PcrPidTable::kNone);
    EXPECT_EQ(t.entryOfPid[0x1C0], PcrPidTable::kNone);
}

}  // namespace
}  // namespace orbitrax::analysis
