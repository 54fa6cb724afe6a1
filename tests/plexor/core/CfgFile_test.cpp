/*
 * Checks the configuration file format from three sides: a model saved and loaded must come back
 * equal, a saved model must match bytes spelled out by hand, and damaged input must be refused
 * with the target document unchanged. FullTs and FullModel build documents with distinctive
 * values, and ExpectSameModel compares two documents, handing each TS to ExpectSameTs. Bytes and
 * Header assemble the expected layout apart from SaveCfg, so a mistake made alike by writer and
 * reader still shows. The offsets used to damage a good file are counted from that layout and from
 * the length of the path in FullModel, so a change to either must be carried through to them.
 */
#include "plexor/core/CfgFile.h"

#include <gtest/gtest.h>

#include <string>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor {
namespace {

using namespace plexor::test;

// Every stored field of the model, compared one by one.
void ExpectSameTs(const CTsElement& a, const CTsElement& b, const std::string& where) {
    // The trace adds the lane and TS number to each failure message below, which by itself names
    // only the field.
    SCOPED_TRACE(where);
    EXPECT_EQ(a.m_kind, b.m_kind);
    EXPECT_EQ(a.m_start, b.m_start);
    EXPECT_EQ(a.m_path, b.m_path);
    EXPECT_EQ(a.m_contractSlots, b.m_contractSlots);
    EXPECT_EQ(a.m_tsId, b.m_tsId);
    EXPECT_EQ(a.m_initialDelay, b.m_initialDelay);
    EXPECT_EQ(a.m_packetSize, b.m_packetSize);
    EXPECT_EQ(a.m_duration, b.m_duration);
    EXPECT_EQ(a.m_startOffset, b.m_startOffset);
    EXPECT_EQ(a.m_rateNum, b.m_rateNum);
    EXPECT_EQ(a.m_rateDen, b.m_rateDen);
    EXPECT_EQ(a.m_switchOn, b.m_switchOn);
    EXPECT_EQ(a.m_upLink, b.m_upLink);
    EXPECT_EQ(a.m_fileSize, b.m_fileSize);
    EXPECT_EQ(a.m_dummy, b.m_dummy);
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(a.m_layer[l].m_mode, b.m_layer[l].m_mode) << l;
        EXPECT_EQ(a.m_layer[l].m_slots, b.m_layer[l].m_slots) << l;
        EXPECT_EQ(a.m_reserved[l], b.m_reserved[l]) << l;
    }
    EXPECT_EQ(a.m_lqPids, b.m_lqPids);
    // The loop indexes both vectors by the size of the first, so unequal sizes must leave the
    // function here. ASSERT_EQ returns from this helper only; the caller goes on with the next TS.
    ASSERT_EQ(a.m_pcrRefs.size(), b.m_pcrRefs.size());
    for (size_t i = 0; i < a.m_pcrRefs.size(); ++i) {
        EXPECT_EQ(a.m_pcrRefs[i].m_pid, b.m_pcrRefs[i].m_pid) << i;
        EXPECT_EQ(a.m_pcrRefs[i].m_refIndex, b.m_pcrRefs[i].m_refIndex) << i;
        EXPECT_EQ(a.m_pcrRefs[i].m_refPcr, b.m_pcrRefs[i].m_refPcr) << i;
        EXPECT_EQ(a.m_pcrRefs[i].m_slots, b.m_pcrRefs[i].m_slots) << i;
    }
}

// The document's m_fileSize and the list's m_cursor are not compared here, because loading resets
// them instead of restoring them; the round-trip test checks them itself.
void ExpectSameModel(const CBsFileInfo& a, const CBsFileInfo& b) {
    EXPECT_EQ(a.m_mode, b.m_mode);
    EXPECT_EQ(a.m_path, b.m_path);
    EXPECT_EQ(a.m_dataOffset, b.m_dataOffset);
    EXPECT_EQ(a.m_packetSize, b.m_packetSize);
    EXPECT_EQ(a.m_reserved, b.m_reserved);
    const CTmccList& x = a.m_tmccList;
    const CTmccList& y = b.m_tmccList;
    ASSERT_EQ(x.Count(), y.Count());
    for (int i = 0; i < x.Count(); ++i) {
        SCOPED_TRACE("configuration " + std::to_string(i));
        const CTmccElement& s = x.At(i);
        const CTmccElement& t = y.At(i);
        EXPECT_EQ(s.m_start, t.m_start);
        EXPECT_EQ(s.m_duration, t.m_duration);
        EXPECT_EQ(s.m_order, t.m_order);
        EXPECT_EQ(s.m_reserved, t.m_reserved);
        EXPECT_EQ(s.m_switchOn, t.m_switchOn);
        EXPECT_EQ(s.m_upLink, t.m_upLink);
        EXPECT_EQ(s.m_extFlag, t.m_extFlag);
        EXPECT_TRUE(std::equal(std::begin(s.m_extField), std::end(s.m_extField), t.m_extField));
        EXPECT_TRUE(std::equal(std::begin(s.m_slotMap), std::end(s.m_slotMap), t.m_slotMap));
        EXPECT_TRUE(std::equal(std::begin(s.m_modeTally), std::end(s.m_modeTally), t.m_modeTally));
        // Each configuration points at the lanes of its list. In `b`, whether loaded or copied,
        // that pointer must lead to b's own lanes; one carried over from another document would
        // pass every comparison of values.
        EXPECT_EQ(t.m_tsArray, &y.Lanes());
    }
    for (int lane = 0; lane < kLanes; ++lane) {
        const auto& l1 = x.Lanes().Lane(lane).m_items;
        const auto& l2 = y.Lanes().Lane(lane).m_items;
        // The iterator over l2 advances in step with l1 and has no end check of its own, so the
        // sizes must agree before the loop.
        ASSERT_EQ(l1.size(), l2.size()) << lane;
        auto it = l2.begin();
        int k = 0;
        for (const auto& ts : l1) ExpectSameTs(ts, *it++, "lane " + std::to_string(lane) + " TS " + std::to_string(k++));
    }
}

// A TS with every field away from its default.
CTsElement FullTs(int32_t kind, uint16_t id, uint32_t start, uint32_t slotsHq, uint32_t slotsLq) {
    CTsElement ts;
    ts.m_kind = kind;
    ts.m_start = start;
    ts.m_path = "/media/ts/" + std::to_string(id) + " ünï.trp";
    // The contract covers both layers: 8 HQ and 4 LQ slots give 12.
    ts.m_contractSlots = static_cast<uint16_t>(slotsHq + slotsLq);
    ts.m_tsId = id;
    ts.m_initialDelay = 65535;
    ts.m_packetSize = 188;
    ts.m_duration = 123456;
    ts.m_startOffset = 17;
    ts.m_rateNum = 629;
    ts.m_rateDen = 1800;
    ts.m_switchOn = 1;
    ts.m_upLink = 0x0A;
    // Wider than 32 bits, so a size cut to its low half would come back as 0x3456789A.
    ts.m_fileSize = 0x123456789AULL;
    ts.m_layer[0] = CTsLayer{kQpsk34, slotsHq};
    // Without LQ slots the second layer is marked unused and the LQ PID list below stays empty, so
    // both forms of a TS get saved.
    ts.m_layer[1] = slotsLq ? CTsLayer{kBpsk, slotsLq} : CTsLayer{kModeUnused, 0};
    ts.m_reserved[0] = 0xDEADBEEF;
    ts.m_reserved[1] = 7;
    if (slotsLq) ts.m_lqPids = {0x0000, 0x0001, 0x0010, 0x0100, 0x1FFE};
    // The largest value a PCR can have: a 33-bit base times 300 plus the highest extension, 299.
    // It needs more than 32 bits, so both halves of the stored field are exercised.
    ts.m_pcrRefs.push_back(CPcrObject{0x0101, 12, 0x1FFFFFFFFULL * 300 + 299, slotsHq + slotsLq});
    ts.m_pcrRefs.push_back(CPcrObject{0x0201, 0xFFFFFFFF, 5, 3});
    return ts;
}

// Builds one configuration with one TS for kModeSTmcc, and two configurations over several lanes
// for the other modes. The test of malformed files counts on m_path being 12 characters long.
CBsFileInfo FullModel(int32_t mode) {
    CBsFileInfo doc(mode);
    doc.m_path = "/out/mux.trp";
    doc.m_reserved = 0x01020304;
    CTmccList& list = doc.m_tmccList;
    CTmccElement first;
    first.m_order = 30;
    first.m_reserved = 99;
    first.m_switchOn = 1;
    first.m_upLink = 0x0B;
    first.m_extFlag = 1;
    first.m_extField[0] = 0x1234;
    first.m_extField[3] = 0x5678;
    for (int k = 0; k < kSlotsPerFrame; ++k) first.m_slotMap[k] = uint8_t(k % 8);
    first.m_modeTally[4] = 8;
    first.m_modeTally[1] = 4;
    list.AddTmcc(first);
    // Appending straight to the lane stores the TS exactly as FullTs made it, without going
    // through AddTs.
    list.Lanes().Lane(0).Append(FullTs(mode, 0x4010, 0, 8, 4));
    if (mode == kModeSTmcc) return doc;
    list.Lanes().Lane(1).Append(FullTs(mode, 0x4011, 0, 12, 0));
    CTsElement dummy = FullTs(mode, 0xFFFE, 0, 28, 0);
    dummy.m_path = msg::kDummyPath;
    dummy.m_dummy = 1;
    // Leaves the model with one TS whose list of PCR references is empty.
    dummy.m_pcrRefs.clear();
    list.Lanes().Lane(2).Append(dummy);
    CTmccElement second;
    // Equals the duration FullTs gives each TS, so the second configuration begins where those
    // starting at 0 end.
    second.m_start = 123456;
    second.m_order = 31;
    list.AddTmcc(second);
    list.Lanes().Lane(2).Append(FullTs(mode, 0x4012, 123456, 48, 0));
    // A TS with no slots at all, in the last lane. Lanes 3 to 6 stay empty, so empty lanes between
    // filled ones are saved too.
    list.Lanes().Lane(7).Append(FullTs(mode, 0x4017, 123456, 0, 0));
    return doc;
}

TEST(CfgFile, EveryFieldOfEveryModeSurvivesARoundTrip) {
    for (int32_t mode : {kModeMux, kModeSTmcc, kModeMuxSTmcc}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const CBsFileInfo doc = FullModel(mode);
        const std::vector<uint8_t> bytes = SaveCfg(doc);
        CBsFileInfo back(kModeMux);
        // Stale values put in on purpose: a load has to reset both the file size and the cursor to
        // 0, not merely leave them alone.
        back.m_fileSize = 5;
        back.m_tmccList.m_cursor = 1;
        ASSERT_EQ(LoadCfg(bytes, back), kCfgOk);
        ExpectSameModel(doc, back);
        EXPECT_EQ(back.m_tmccList.m_cursor, 0);
        EXPECT_EQ(back.m_fileSize, 0u);
        // Saving the loaded model again must give identical bytes, which also covers stored data
        // that ExpectSameModel does not look at.
        EXPECT_EQ(SaveCfg(back), bytes);
    }
}

// Little-endian byte builders for the expected layouts.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& B(uint8_t x) { return v.push_back(x), *this; }
    Bytes& W(uint16_t x) { return B(uint8_t(x)).B(uint8_t(x >> 8)); }
    Bytes& D(uint32_t x) { return W(uint16_t(x)).W(uint16_t(x >> 16)); }
    Bytes& S(const std::string& s) {
        // Writes only the short form with a one-byte length, so it suits strings under 255 bytes;
        // the longer forms are checked separately.
        B(uint8_t(s.size()));
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& NewClass(const std::string& name) {
        // The first use of a class is spelled out as the word FFFF, a word 1, the length of the
        // name and the name. Later uses are a single word, 8000 plus the index the class was
        // given.
        W(0xFFFF).W(1).W(uint16_t(name.size()));
        v.insert(v.end(), name.begin(), name.end());
        return *this;
    }
    Bytes& DefaultTmccBody(uint32_t start = 0, uint8_t order = 0) {
        D(start).D(0).B(order).D(0).D(0).B(4).D(0).W(0x1FFF).W(0xFFFF).W(0xFFFF).W(0xFFFF).D(0).D(0);
        // Each fixed array is preceded by its count as a word: 48 slot map entries of one byte,
        // then 8 tallies of one word.
        W(48);
        for (int i = 0; i < 48; ++i) B(0);
        W(8);
        for (int i = 0; i < 8; ++i) W(0);
        return *this;
    }
};

Bytes Header(int32_t mode, const std::string& path = "") {
    Bytes b;
    return b.S(kCfgMagic).D(1).D(uint32_t(mode)).S(path).D(0).W(204).D(0).D(0).D(0), b;
}

TEST(CfgFile, ANewDocumentHasTheDocumentedLayout) {
    CBsFileInfo doc(kModeSTmcc);
    doc.m_path = "/out/s.trp";
    doc.m_tmccList.AddTmcc(CTmccElement{});
    Bytes want = Header(kModeSTmcc, "/out/s.trp");
    want.W(1).NewClass("CTmccElement").DefaultTmccBody();
    want.W(8).NewClass("CTsList").W(0);
    // Classes and objects draw on one numbering: CTmccElement is 1, its object 2, CTsList 3 and
    // the first lane 4. The seven other lanes therefore refer to class 3 as 8003, each followed by
    // a count of 0.
    for (int i = 1; i < 8; ++i) want.W(0x8003).W(0);
    EXPECT_EQ(SaveCfg(doc), want.v);

    // A second configuration refers to the class by its index; a TS and its PCR reference name theirs.
    doc.m_tmccList.AddTmcc(CTmccElement{});
    CTsElement ts;
    ts.m_pcrRefs.push_back(CPcrObject{0x100, 1, 2, 3});
    doc.m_tmccList.Lanes().Lane(1).Append(ts);
    Bytes two = Header(kModeSTmcc, "/out/s.trp");
    // The second configuration becomes object 3, which moves CTsList from index 3 to 4; the lanes
    // below refer to it as 8004.
    two.W(2).NewClass("CTmccElement").DefaultTmccBody().W(0x8001).DefaultTmccBody();
    two.W(8).NewClass("CTsList").W(0);  // class 4, object 5
    two.W(0x8004).W(1).NewClass("CTsElement");  // object 6, class 7, object 8
    two.D(1).D(0).S("").W(0).W(0).D(0).W(204).D(0).D(0).D(1).D(1).D(0).B(15).D(0).D(0).D(0);
    // In the file the slots of a PCR reference come before its PCR, unlike the order of the
    // initialiser: PID 0x100, index 1, slots 3, then the 64-bit PCR 2 with its low half first.
    two.D(0).D(0).D(0).D(0).D(0).D(0).W(0).W(1).NewClass("CPcrObject").W(0x100).D(1).W(3).D(2).D(0);
    for (int i = 2; i < 8; ++i) two.W(0x8004).W(0);
    EXPECT_EQ(SaveCfg(doc), two.v);
}

TEST(CfgFile, LongStringsCountsAndClassIndicesTakeTheirLongForms) {
    CBsFileInfo doc(kModeMux);
    doc.m_path = std::string(300, 'p');
    auto bytes = SaveCfg(doc);
    // The path's length starts at byte 21, after the magic (1 + 12) and two 4-byte fields. 300 is
    // 0x012C: the byte FF announces a word, stored as 2C 01.
    const std::vector<uint8_t> lead(bytes.begin() + 1 + 12 + 8, bytes.begin() + 1 + 12 + 8 + 3);
    EXPECT_EQ(lead, (std::vector<uint8_t>{0xFF, 0x2C, 0x01}));
    doc.m_path = std::string(70000, 'q');
    bytes = SaveCfg(doc);
    const std::vector<uint8_t> longLead(bytes.begin() + 21, bytes.begin() + 28);
    // 70000 does not fit a word either, so the word after FF is itself FFFF and a 4-byte length
    // follows: 0x00011170, low byte first.
    EXPECT_EQ(longLead, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}));

    // 70000 configurations: a count in its long form, and "CTsList" gets class index 70002, past what
    // a 15-bit reference holds, so the other lanes refer to it as 7FFF and 80011172.
    CBsFileInfo many(kModeMux);
    for (uint32_t i = 0; i < 70000; ++i) {
        CTmccElement t;
        // A different start for each configuration, so the check of the last one shows that the
        // reader kept its place through all 70000.
        t.m_start = i * 3;
        many.m_tmccList.AddTmcc(t);
    }
    bytes = SaveCfg(many);
    CBsFileInfo back;
    ASSERT_EQ(LoadCfg(bytes, back), kCfgOk);
    ASSERT_EQ(back.m_tmccList.Count(), 70000);
    EXPECT_EQ(back.m_tmccList.At(69999).m_start, 69999u * 3);
    const std::vector<uint8_t> tail(bytes.end() - 8, bytes.end());
    // CTmccElement takes index 1 and its objects 2 to 70001, so CTsList gets 70002, or 0x11172.
    // The last lane is the word 7FFF, that index with the top bit set for a class, and a count of
    // 0.
    EXPECT_EQ(tail, (std::vector<uint8_t>{0xFF, 0x7F, 0x72, 0x11, 0x01, 0x80, 0x00, 0x00}));
}

TEST(CfgFile, MalformedFilesFailAndLeaveTheDocumentAsItWas) {
    const std::vector<uint8_t> good = SaveCfg(FullModel(kModeMux));
    // Overwrites bytes in place and never inserts, so the offsets after the damage still hold. The
    // replacement must fit inside the good file.
    auto with = [&good](size_t at, std::vector<uint8_t> replacement) {
        auto b = good;
        std::copy(replacement.begin(), replacement.end(), b.begin() + ptrdiff_t(at));
        return b;
    };
    const size_t afterHeader = 1 + 12 + 4 + 4 + 1 + 12 + 4 + 2 + 12;  // up to the configuration count
    // The configuration count is a plain word, so the first object's tag follows two bytes on. Its
    // class name begins 6 bytes after that, behind the tag, the word 1 and the name length.
    const size_t firstTag = afterHeader + 2;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int rc;
    };
    std::vector<Case> cases = {
        {"empty", {}, kCfgBadData},
        {"another magic", with(1, {'X'}), kCfgBadFormat},
        {"a preset file's start", {0x04, 'Z', 'A', 'R', '5', 0, 0}, kCfgBadFormat},
        {"mode 2", with(1 + 12 + 4, {2}), kCfgBadFormat},
        {"mode 9", with(1 + 12 + 4, {9}), kCfgBadFormat},
        {"a wide-string marker", with(1 + 12 + 8, {0xFF, 0xFE, 0xFF}), kCfgBadData},
        {"a configuration count past the end", with(afterHeader, {0xFF, 0xFF, 0xFF, 0xFF}), kCfgBadData},
        {"another class name", with(firstTag + 6, {'D'}), kCfgBadData},
        {"a reference to no object", with(firstTag, {0x00, 0x00}), kCfgBadData},
        {"a reference to an earlier object", with(firstTag, {0x01, 0x00}), kCfgBadData},
        {"a class index not yet given", with(firstTag, {0x05, 0x80}), kCfgBadData},
        {"a big reference without the class bit", with(firstTag, {0xFF, 0x7F, 0x01, 0, 0, 0}), kCfgBadData},
    };
    // The slot map and the lane count have fixed sizes.
    const size_t slotMapCount = firstTag + 2 + 2 + 2 + 12 + 4 + 4 + 1 + 4 + 4 + 1 + 4 + 8 + 8;
    // Confirms that the hand-counted offset really lands on the slot map's count; otherwise the
    // next case would damage some other field and prove nothing about the map.
    ASSERT_EQ(good[slotMapCount], 48);
    cases.push_back({"a slot map of 47", with(slotMapCount, {47}), kCfgBadData});
    Bytes eightLanes = Header(kModeMux);
    // No configurations, then a lane count of 7 in place of 8.
    eightLanes.W(0).W(7);
    cases.push_back({"seven lanes", eightLanes.v, kCfgBadData});
    // Every truncation of a good file.
    for (size_t n = 1; n < good.size(); n += (n < 200 ? 1 : 7)) {
        // Lengths up to 200 are tried one by one, then every seventh (207, 214 and so on), which
        // keeps the number of cases down. A cut inside the magic also counts as bad data, not as a
        // bad format, because the bytes present are right.
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(n)), kCfgBadData});
    }
    // Its mode differs from that of the damaged files, so a load that failed halfway but had
    // already stored the mode would be noticed.
    const CBsFileInfo before = FullModel(kModeMuxSTmcc);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        CBsFileInfo doc = before;
        EXPECT_EQ(LoadCfg(c.bytes, doc), c.rc);
        ExpectSameModel(before, doc);
        // Stops at the first failing case, so that one broken rule does not repeat its failures
        // for the hundreds of truncations.
        if (HasFailure()) break;
    }
}

TEST(CfgFile, FilesSaveAndLoadWithTheirMessages) {
    TempDir dir;
    ScriptedUi ui;
    const CBsFileInfo doc = FullModel(kModeMux);
    const std::string path = dir.File("a.cfg");
    ASSERT_EQ(SaveCfgFile(path, doc, ui), kCfgOk);
    CBsFileInfo back;
    ASSERT_EQ(LoadCfgFile(path, back, ui), kCfgOk);
    ExpectSameModel(doc, back);
    // Neither a successful save nor a successful load may show a message.
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left

    auto bytes = ReadFile(path);
    bytes.resize(bytes.size() / 2);
    WriteFile(dir.File("short.cfg"), bytes);
    // Byte 3 lies inside the magic. This file is both cut short and wrongly marked, and the format
    // message must win over the read failure.
    bytes[3] = 'x';
    WriteFile(dir.File("bad.cfg"), bytes);
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {dir.File("bad.cfg"), msg::kCfgBadFormat},
        {dir.File("short.cfg"), msg::kCfgReadFailed},
        {dir.File("missing.cfg"), msg::kCfgReadFailed},
        {dir.Path(), msg::kCfgReadFailed},
    };
    for (const auto& c : cases) {
        // A fresh interface for each case, so the check of Texts proves exactly one message,
        // carrying the path of that file.
        ScriptedUi u;
        CBsFileInfo d = doc;
        EXPECT_NE(LoadCfgFile(c.path, d, u), kCfgOk) << c.path;
        EXPECT_EQ(u.Texts(), std::vector<std::string>{msg::WithPath(c.message, c.path)});
        ExpectSameModel(doc, d);
    }
    // A save that cannot be made leaves the old file as it was.
    ScriptedUi u;
    // The parent folders do not exist, so the file cannot be created; the call must return an
    // error and show one message with the full path.
    EXPECT_NE(SaveCfgFile(dir.File("no/such/folder.cfg"), doc, u), kCfgOk);
    EXPECT_EQ(u.Texts(), std::vector<std::string>{msg::WithPath(msg::kCfgSaveFailed, dir.File("no/such/folder.cfg"))});
}

}  // namespace
}  // namespace plexor
