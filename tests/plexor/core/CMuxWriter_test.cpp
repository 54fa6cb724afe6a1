/*
 * Checks that CMuxWriter places the packets of the source TS into the slots of the output frames
 * and adds the frame bytes and the configuration information. Prepare validates the document and
 * asks for the output path. The work is then done either by Run on the calling thread or by Start
 * and Wait on a worker, with progress and completion reported through ScriptedUi. Source packets
 * carry a PID and a running index, so a test can tell which packet landed in which slot. Later
 * tests change or destroy objects during a run, and check the distance required between
 * configurations.
 */
#include "plexor/core/CMuxWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "plexor/core/RateMath.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor {
namespace {

using namespace plexor::test;

// Rates that exactly fill 48 and 24 TC8PSK slots.
constexpr uint32_t kNum48 = 629, kDen48 = 300;
// Half the rate above, reached by doubling the denominator; two such TS together fill a frame.
constexpr uint32_t kNum24 = 629, kDen24 = 600;

// Address of one slot in a finished multiplex: 48 slots of 204 bytes make a frame of 9792 bytes,
// and 8 frames make a super-frame of 78336. Slot(out, 1, 3, 30) is thus byte 78336 + 29376 + 6120
// = 113832. The pointer refers into `out`, and the indices are not checked, so assert the size of
// the output first.
const uint8_t* Slot(const std::vector<uint8_t>& out, uint32_t superFrame, int frame, int slot) {
    return &out[size_t(superFrame) * kSuperFrameBytes + size_t(frame) * kFrameBytes + size_t(slot) * 204];
}

// Shared set-up for the writer tests: a temporary folder for sources and outputs, and a UI whose
// answers are set in advance.
class MuxWriterTest : public ::testing::Test {
protected:
    std::string MakeTs(const std::string& name, uint32_t packets, uint16_t pid, int size) {
        const std::string path = dir.File(name);
        WriteFile(path, IndexedStream(packets, pid, size));
        return path;
    }
    int PrepareAndRun(CBsFileInfo& doc, const std::string& out = "out.trp") {
        // The path is what the scripted save dialog answers when Prepare asks for an output.
        ui.savePath = dir.File(out);
        CMuxWriter writer(doc, ui);
        if (int rc = writer.Prepare(); rc != kOk) return rc;
        return writer.Run();
    }
    TempDir dir;
    ScriptedUi ui;
};

TEST_F(MuxWriterTest, SingleTsAtCapacityFillsEverySlotInFileOrder) {
    const std::string path = MakeTs("a.trp", 3 * 384, 0x100, 204);
    CBsFileInfo doc(kModeMux);
    doc.m_tmccList.AddTmcc(CTmccElement{});
    ASSERT_EQ(doc.m_tmccList.AddTs(PlainTs(path, 3 * 384 * 204, kTc8psk, 48, kNum48, kDen48, 204), ui), kOk);
    ASSERT_EQ(PrepareAndRun(doc), kOk);

    const auto out = ReadFile(dir.File("out.trp"));
    ASSERT_EQ(out.size(), 3u * kSuperFrameBytes);
    const auto src = IndexedStream(3 * 384, 0x100, 204);
    // First bytes of slots 0 to 11 in frame 0. Slots 0, 1, 10 and 11 hold frame bytes, and the
    // eight between them hold the information; the other frames are not compared with this table.
    const uint8_t frame0[12] = {0x1B, 0x95, 0x03, 0xE1, 0xE0, 0x78, 0x1E, 0x00, 0x00, 0x00, 0xA3, 0x40};
    for (uint32_t i = 0; i < 3; ++i) {
        for (int f = 0; f < 8; ++f) {
            for (int k = 0; k < 48; ++k) {
                const uint8_t* p = Slot(out, i, f, k);
                // The packet index follows the slot position directly: super-frame 1, frame 2,
                // slot 5 must hold packet 384 + 96 + 5 = 485.
                const uint32_t n = i * 384 + f * 48 + k;
                // Byte 0 is left out because the leading slots carry frame bytes and information
                // there instead of the sync byte.
                ASSERT_EQ(std::memcmp(p + 1, &src[size_t(n) * 204 + 1], 203), 0) << i << "/" << f << "/" << k;
                if (k >= 12) {
                    ASSERT_EQ(p[0], 0x47);
                }
                if (f == 0 && k < 12) {
                    ASSERT_EQ(p[0], frame0[k]) << k;
                }
            }
            // Frames other than the first carry the bitwise complement of 0xA3 in slot 10, which
            // is how the start of a super-frame can be told apart.
            EXPECT_EQ(Slot(out, i, f, 10)[0], f == 0 ? 0xA3 : 0x5C);
        }
    }
    EXPECT_TRUE(ui.boxes.empty());
    // A run of 3 super-frames is too short for a progress message, so completion is the single
    // message.
    EXPECT_EQ(ui.runMessages, (std::vector<std::pair<int, long>>{{kRunDone, 1}}));
    EXPECT_EQ(ui.lastFilter, "TS File (*.trp;*.ts)|*.trp;*.ts|All Files (*.*)|*.*|");
}

TEST_F(MuxWriterTest, NewConfigurationIsAnnouncedTwoSuperFramesAheadAndSourcesCarryOver) {
    // Configuration 0: TS1 (14 super-frames) and TS2 (10). Configuration 1 from super-frame 10: TS1
    // goes on, TS3 takes TS2's slots. 188-byte packets leave bytes 188-203 of each slot FF.
    const std::string p1 = MakeTs("1.trp", 14 * 192, 0x100, 188);
    const std::string p2 = MakeTs("2.trp", 10 * 192, 0x200, 188);
    const std::string p3 = MakeTs("3.trp", 4 * 192, 0x300, 188);
    CBsFileInfo doc(kModeMux);
    CTmccList& list = doc.m_tmccList;
    list.AddTmcc(CTmccElement{});
    ASSERT_EQ(list.AddTs(PlainTs(p1, 14 * 192 * 188, kTc8psk, 24, kNum24, kDen24, 188, 0x4001), ui), kOk);
    ASSERT_EQ(list.AddTs(PlainTs(p2, 10 * 192 * 188, kTc8psk, 24, kNum24, kDen24, 188, 0x4002), ui), kOk);
    // The new configuration starts where the TS at index 1 ends. That TS has 10 * 192 packets at
    // 192 per super-frame, hence super-frame 10.
    ASSERT_EQ(list.AddTmccAfterTs(1, CTmccElement{}, ui), kOk);
    ASSERT_EQ(list.Last()->m_start, 10u);
    ASSERT_EQ(list.AddTs(PlainTs(p3, 4 * 192 * 188, kTc8psk, 24, kNum24, kDen24, 188, 0x4003), ui), kOk);
    ASSERT_EQ(PrepareAndRun(doc), kOk);

    const auto out = ReadFile(dir.File("out.trp"));
    ASSERT_EQ(out.size(), 14u * kSuperFrameBytes);
    for (uint32_t i = 0; i < 14; ++i) {
        // Byte 0 of the information: order of change 0, then 1 from super-frame 8 on.
        EXPECT_EQ(Slot(out, i, 0, 2)[0], i < 8 ? 0x03 : 0x0B) << i;
        const uint16_t second = i < 10 ? 0x200 : 0x300;
        for (int f = 0; f < 8; ++f) {
            for (int k = 0; k < 48; ++k) {
                const uint8_t* p = Slot(out, i, f, k);
                const bool first = k < 24;
                ASSERT_EQ(PidOf(p), first ? 0x100 : second) << i << "/" << f << "/" << k;
                // The TS that goes on counts from the start of the run, while the one in the upper
                // slots starts at 0 when it takes over: in super-frame 12 its first index is (12 -
                // 10) * 192 = 384.
                const uint32_t base = first ? i * 192 : (i < 10 ? i : i - 10) * 192;
                ASSERT_EQ(IndexOf(p), base + uint32_t(f * 24 + k % 24)) << i << "/" << f << "/" << k;
                for (int b = 188; b < 204; ++b) ASSERT_EQ(p[b], 0xFF);
            }
        }
    }
}

TEST_F(MuxWriterTest, CancelLeavesTheFramesWrittenSoFar) {
    const std::string path = MakeTs("a.trp", 40 * 384, 0x100, 188);
    CBsFileInfo doc(kModeMux);
    doc.m_tmccList.AddTmcc(CTmccElement{});
    ASSERT_EQ(doc.m_tmccList.AddTs(PlainTs(path, 40 * 384 * 188, kTc8psk, 48, kNum48, kDen48), ui), kOk);
    // The flag is set from inside the progress message, so the point where the run stops is the
    // same each time and the file size can be checked exactly.
    ui.onRun = [&doc](int w, long l) {
        if (w == kRunProgress && l == 31) doc.m_cancel = true;
    };
    ui.savePath = dir.File("out.trp");
    CMuxWriter writer(doc, ui);
    ASSERT_EQ(writer.Prepare(), kOk);
    EXPECT_EQ(writer.TotalSuperFrames(), 40u);
    ASSERT_EQ(writer.Start(), kOk);
    writer.Wait();
    EXPECT_EQ(writer.Result(), kErrCancelled);
    // Once Wait has returned, the document must no longer be marked as running, even after a
    // cancelled run.
    EXPECT_FALSE(doc.m_running.load());
    // The flag is seen after the first frame of super-frame 32.
    EXPECT_EQ(std::filesystem::file_size(dir.File("out.trp")), 32u * kSuperFrameBytes + kFrameBytes);
    EXPECT_EQ(ui.runMessages, (std::vector<std::pair<int, long>>{{kRunProgress, 31}, {kRunDone, 0}}));
}

TEST_F(MuxWriterTest, DummyFillsTheRestWithNullPackets) {
    const std::string path = MakeTs("a.trp", 2 * 192, 0x100, 188);
    CBsFileInfo doc(kModeMux);
    doc.m_tmccList.AddTmcc(CTmccElement{});
    ASSERT_EQ(doc.m_tmccList.AddTs(PlainTs(path, 2 * 192 * 188, kTc8psk, 24, kNum24, kDen24), ui), kOk);
    ASSERT_EQ(PrepareAndRun(doc), kOk);
    // The 24 free slots make the writer ask whether to fill them, and the scripted UI lets it go
    // on.
    EXPECT_EQ(ui.questions, std::vector<std::string>{msg::kFillDummyQuestion});
    const auto out = ReadFile(dir.File("out.trp"));
    ASSERT_EQ(out.size(), 2u * kSuperFrameBytes);
    // Slot 30 lies in the second half of the frame, which the real TS does not use, and beyond the
    // slots whose first byte is replaced.
    const uint8_t* dummySlot = Slot(out, 1, 3, 30);
    EXPECT_TRUE(IsNull(dummySlot));
    EXPECT_EQ(dummySlot[3], 0x10);
    for (int b = 4; b < 204; ++b) ASSERT_EQ(dummySlot[b], 0xFF);
}

TEST_F(MuxWriterTest, FailuresShowTheirMessages) {
    const std::string ts = MakeTs("a.trp", 384, 0x100, 188);
    // Builds a document with one TS that fills the frame. The file size is passed separately from
    // the file, so a case can claim a size that does not exist on disk. Adding the TS uses its own
    // UI, which keeps its messages out of the count below.
    auto docWith = [&](const std::string& tsPath, uint64_t fileSize = 384 * 188) {
        auto doc = std::make_unique<CBsFileInfo>(kModeMux);
        doc->m_tmccList.AddTmcc(CTmccElement{});
        ScriptedUi quiet;
        EXPECT_EQ(doc->m_tmccList.AddTs(PlainTs(tsPath, fileSize, kTc8psk, 48, kNum48, kDen48), quiet), kOk);
        return doc;
    };
    std::filesystem::create_directory(dir.File("folder"));
    struct Case {
        const char* name;
        std::unique_ptr<CBsFileInfo> doc;
        std::string output;  // absolute unless it starts with '!'
        int rc;
        std::string message;
        BoxKind kind;
    };
    // Filled with push_back because a case owns its document through a unique_ptr and cannot be
    // copied out of an initializer list.
    std::vector<Case> cases;
    cases.push_back({"no configuration", std::make_unique<CBsFileInfo>(kModeMux), "out.trp", kErrNoTmcc,
                     "Please set a TMCC.", BoxKind::Error});
    auto empty = std::make_unique<CBsFileInfo>(kModeMux);
    empty->m_tmccList.AddTmcc(CTmccElement{});
    cases.push_back({"no TS", std::move(empty), "out.trp", kErrNoTs, "Please set a TS file.", BoxKind::Error});
    cases.push_back({"no folder", docWith(ts), "!out.trp", kErrNoDrive, "File not open : \"out.trp\"",
                     BoxKind::Error});
    cases.push_back({"missing folder", docWith(ts), "nowhere/out.trp", kErrDiskSpace,
                     "No such file or directory", BoxKind::Warning});
    // A claimed size of 2^50 bytes makes the required space exceed what the drive has, without
    // writing any large file.
    cases.push_back({"not enough space", docWith(ts, 1ULL << 50), "out.trp", kErrDiskSpace,
                     "Insufficient disk free space in the drive '" + dir.Path() + "'", BoxKind::Error});
    cases.push_back({"output not creatable", docWith(ts), "folder", kErrFileNotOpen,
                     "Error: File not open. : \"" + dir.File("folder") + "\"", BoxKind::Error});
    // The missing source is noticed when it is opened; adding the TS to the list does not need the
    // file to exist.
    cases.push_back({"TS missing", docWith(dir.File("gone.trp")), "out.trp", kErrFileNotOpen,
                     "Error: File not open. : \"" + dir.File("gone.trp") + "\"", BoxKind::Error});
    // On Linux this device can be opened but refuses written data as if the disk were full, so the
    // failure comes during the run. The case is left out where the device does not exist.
    if (std::filesystem::exists("/dev/full")) {
        cases.push_back({"write error", docWith(ts), "@/dev/full", kErrCannotWrite, "Error: cannot write file",
                         BoxKind::Error});
    }
    for (auto& c : cases) {
        ScriptedUi u;
        // Both marks are stripped and the rest is used as it stands: '!' gives a path without a
        // folder, '@' an absolute path outside the temporary folder. Other names are placed in
        // that folder.
        u.savePath = c.output[0] == '!' ? c.output.substr(1)
                     : c.output[0] == '@' ? c.output.substr(1)
                                          : dir.File(c.output);
        CMuxWriter writer(*c.doc, u);
        int rc = writer.Prepare();
        if (rc == kOk) rc = writer.Run();
        EXPECT_EQ(rc, c.rc) << c.name;
        ASSERT_EQ(u.boxes.size(), 1u) << c.name;
        EXPECT_EQ(u.boxes[0].second, c.message) << c.name;
        EXPECT_EQ(u.boxes[0].first, c.kind) << c.name;
        // Cases refused before the run starts send no run message; once a run has begun, it must
        // end with a completion message that says failure.
        if (!u.runMessages.empty()) {
            EXPECT_EQ(u.runMessages.back(), (std::pair<int, long>{kRunDone, 0})) << c.name;
        }
    }
    // Cancel at the output dialog ends the command quietly.
    auto doc = docWith(ts);
    // The scripted user closes the save dialog, which is not an error: the result code says
    // cancelled and no box appears.
    ui.saveOk = false;
    CMuxWriter writer(*doc, ui);
    EXPECT_EQ(writer.Prepare(), kErrCancelled);
    EXPECT_EQ(writer.Run(), kErrBadArgument);  // nothing prepared, nothing run
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MuxWriterTest, STmccCarriesBasicInformationInEveryPacket) {
    const std::string path = MakeTs("a.trp", 2 * 384, 0x100, 188);
    CBsFileInfo doc(kModeSTmcc);
    doc.m_tmccList.AddTmcc(CTmccElement{});
    ASSERT_EQ(doc.m_tmccList.AddTs(PlainTs(path, 2 * 384 * 188, kTc8psk, 48, kNum48, kDen48), ui), kOk);
    ASSERT_EQ(PrepareAndRun(doc), kOk);
    const auto out = ReadFile(dir.File("out.trp"));
    ASSERT_EQ(out.size(), 2u * kSuperFrameBytes);
    const auto src = IndexedStream(2 * 384, 0x100, 188);
    // The first byte is expected without its flags; these are worked out per packet below. The
    // last two bytes are the TS ID.
    const uint8_t info[8] = {0x00, 0x7C, 0x3C, 0x0F, 0x03, 0xC0, 0x40, 0x10};
    for (uint32_t n = 0; n < 2 * 384; ++n) {
        const uint8_t* p = &out[size_t(n) * 204];
        ASSERT_EQ(std::memcmp(p, &src[size_t(n) * 188], 188), 0) << n;
        const int slot = n % 48, frame = (n / 48) % 8;
        // Packet 384 is slot 0 of frame 0 and gets 0x03, packet 432 is slot 0 of frame 1 and gets
        // 0x02, and packet 385 gets 0x00.
        const uint8_t first = slot != 0 ? 0x00 : frame == 0 ? 0x03 : 0x02;
        ASSERT_EQ(p[188], first) << n;
        ASSERT_EQ(std::memcmp(p + 189, info + 1, 7), 0) << n;
        for (int b = 196; b < 204; ++b) ASSERT_EQ(p[b], 0xFF) << n;
    }
    EXPECT_EQ(ui.runMessages.back(), (std::pair<int, long>{kRunDone, 1}));

    // Only the TS's own slots are written.
    CBsFileInfo two(kModeSTmcc);
    two.m_tmccList.AddTmcc(CTmccElement{});
    CTsElement ts = PlainTs(path, 2 * 384 * 188, kQpsk34, 8, kNum48, kDen48);
    // The TS gets 4 slots in a second mode next to its 8, so its contract slots become 12. The
    // duration depends on the layers and is worked out again before the TS is added.
    ts.m_layer[1] = CTsLayer{kBpsk, 4};
    ts.m_contractSlots = 12;
    ts.UpdateDuration();
    ASSERT_EQ(two.m_tmccList.AddTs(ts, ui), kOk);
    ASSERT_EQ(PrepareAndRun(two, "two.trp"), kOk);
    // The size uses 12 slots per frame instead of 48, since no dummy or empty slots are written in
    // this mode.
    EXPECT_EQ(ReadFile(dir.File("two.trp")).size(), size_t(two.m_tmccList.Last()->End()) * 8 * 12 * 204);

    CBsFileInfo none(kModeSTmcc);
    ScriptedUi u;
    CMuxWriter writer(none, u);
    EXPECT_EQ(writer.Prepare(), kErrNoTmcc);
    // The wording differs from the text the multiplex mode shows for the same error code.
    EXPECT_EQ(u.Texts(), std::vector<std::string>{"Please set TMCC."});
}

TEST_F(MuxWriterTest, STmccInputWithChangeIndicationSendsNullsInItsSlots) {
    const std::string path = dir.File("s.trp");
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 384; ++i) {
        auto p = IndexedPacket(0x100, i, 204);
        // Packet 100 alone has the bit 0x04 set in the byte after its first 188 bytes, which
        // signals the change.
        p[188] = i == 100 ? 0x04 : 0x00;
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    WriteFile(path, bytes);
    CBsFileInfo doc(kModeMuxSTmcc);
    doc.m_tmccList.AddTmcc(CTmccElement{});
    CTsElement ts = PlainTs(path, bytes.size(), kTc8psk, 48, kNum48, kDen48, 204);
    ts.m_kind = kModeMuxSTmcc;
    ASSERT_EQ(doc.m_tmccList.AddTs(ts, ui), kOk);
    ASSERT_EQ(PrepareAndRun(doc), kOk);
    const auto out = ReadFile(dir.File("out.trp"));
    ASSERT_EQ(out.size(), size_t(kSuperFrameBytes));
    for (int n = 0; n < 384; ++n) {
        const uint8_t* p = &out[size_t(n) * 204];
        // The packet that carries the mark is already withheld: packets 0 to 99 pass, and 100 to
        // 383 become nulls although the later ones have no mark.
        if (n < 100) ASSERT_EQ(IndexOf(p), uint32_t(n));
        else ASSERT_TRUE(IsNull(p)) << n;
    }
    // The message appears once, not once for each of the 284 packets replaced.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::kChangeIndication});
}

// A run of `superFrames` super-frames of one TS whose every tenth packet carries a PCR on PID 0x100,
// referenced at packet 0.
class RunIsolationTest : public MuxWriterTest {
protected:
    void SetUp() override {
        std::vector<uint8_t> bytes;
        for (uint32_t i = 0; i < kSuperFrames * 384; ++i) {
            // All PCRs in the source have the same value of 1000. Correct values in the output can
            // therefore come only from the reference, not from copying.
            auto p = IndexedPacket(0x100, i, 188, i % 10 == 0 ? std::optional<uint64_t>(1000) : std::nullopt);
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
        const std::string path = dir.File("pcr.trp");
        WriteFile(path, bytes);
        doc.m_tmccList.AddTmcc(CTmccElement{});
        CTsElement ts = PlainTs(path, bytes.size(), kTc8psk, 48, kNum48, kDen48);
        // The reference ties packet 0 of PID 0x100 to kRefPcr, and the fourth value is the 48
        // slots that the expected PCRs are worked out with.
        ts.m_pcrRefs.push_back(CPcrObject{0x100, 0, kRefPcr, 48});
        ASSERT_EQ(doc.m_tmccList.AddTs(ts, ui), kOk);
        ui.savePath = dir.File("out.trp");
    }
    // Every PCR of the output follows the reference the run started with.
    void ExpectPcrsFromTheOriginalReference() {
        const auto out = ReadFile(dir.File("out.trp"));
        ASSERT_EQ(out.size(), size_t(kSuperFrames) * kSuperFrameBytes);
        // Steps through the packets that carry a PCR. The index is checked first, so that a
        // shifted packet is reported as such and not as a wrong PCR.
        for (uint32_t n = 0; n < kSuperFrames * 384; n += 10) {
            const uint8_t* p = &out[size_t(n) * 204];
            ASSERT_EQ(IndexOf(p), n);
            ASSERT_EQ(PcrOf(p), PcrAtPacket(kRefPcr, 0, n, 48)) << n;
        }
    }
    static constexpr uint32_t kSuperFrames = 40;
    static constexpr uint64_t kRefPcr = 27000000;
    CBsFileInfo doc{kModeMux};
};

TEST_F(RunIsolationTest, TheWorkerWritesNothingIntoTheDocumentsModel) {
    // The window may draw the model while the run goes on: the worker keeps its relative numbers and
    // mode tallies to itself (it used to renumber the document's TS at every configuration it entered).
    CMuxWriter writer(doc, ui);
    ASSERT_EQ(writer.Prepare(), kOk);
    CTsElement* ts = doc.m_tmccList.Last()->ActiveTs(0);
    // Set after Prepare, to a number the numbering would not give: the single TS has index 0, so a
    // worker that renumbered it would leave 0 here.
    ts->m_relativeNo = 5;
    doc.m_tmccList.Last()->m_modeTally[kTc8psk] = 7;
    ASSERT_EQ(writer.Start(), kOk);
    int reads = 0;
    // These reads run alongside the worker without a lock, which is allowed only as long as the
    // worker writes none of the fields.
    while (doc.m_running.load()) {
        // What a tree view does on a repaint.
        reads += doc.m_tmccList.Last()->ActiveCount() + ts->m_relativeNo + doc.m_tmccList.Last()->m_modeTally[kTc8psk];
    }
    writer.Wait();
    EXPECT_EQ(writer.Result(), kOk);
    EXPECT_EQ(ts->m_relativeNo, 5);
    EXPECT_EQ(doc.m_tmccList.Last()->m_modeTally[kTc8psk], 7);
    EXPECT_GE(reads, 0);
}

TEST_F(RunIsolationTest, EditingTheDocumentDuringARunDoesNotReachTheRun) {
    // Half-way through, the document's TS gets another PCR reference and is then removed with its
    // configuration: the run goes on with the model as it was prepared (it used to read the freed TS).
    ui.onRun = [this](int w, long l) {
        // Acts once, with super-frames 32 to 39 still to be written, so the check of all PCRs at
        // the end covers packets from before and after the edit.
        if (w != kRunProgress || l != 31) return;
        doc.m_tmccList.Last()->ActiveTs(0)->m_pcrRefs[0].m_refPcr = 5;
        EXPECT_EQ(doc.m_tmccList.RemoveTs(doc.m_tmccList.Last()->ActiveTs(0)), kOk);
        EXPECT_EQ(doc.m_tmccList.RemoveLastTmcc(), kOk);
        // Leaves an empty configuration behind, so a run that looked at the document again would
        // find no TS.
        doc.m_tmccList.AddTmcc(CTmccElement{});
    };
    CMuxWriter writer(doc, ui);
    ASSERT_EQ(writer.Prepare(), kOk);
    ASSERT_EQ(writer.Start(), kOk);
    writer.Wait();
    EXPECT_EQ(writer.Result(), kOk);
    ExpectPcrsFromTheOriginalReference();
}

TEST_F(RunIsolationTest, ACompletionHandlerMayDestroyTheWriter) {
    auto writer = std::make_unique<CMuxWriter>(doc, ui);
    std::promise<void> destroyed;
    ui.onRun = [&](int w, long) {
        if (w != kRunDone) return;
        // The worker must not use the writer after this call, and the destructor must not wait for
        // the thread it is running on.
        writer.reset();  // on the worker thread, from inside the completion message
        destroyed.set_value();
    };
    ASSERT_EQ(writer->Prepare(), kOk);
    ASSERT_EQ(writer->Start(), kOk);
    auto done = destroyed.get_future();
    // The time limit turns a deadlock in the destructor into a failed assertion instead of a test
    // that hangs.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(writer, nullptr);
    // The file is read right after completion, so all data must have been written out before the
    // message is sent.
    ExpectPcrsFromTheOriginalReference();
}

// Configurations at the given starts, each with one TS of 48 slots that lasts until the next.
std::unique_ptr<CBsFileInfo> Timeline(TempDir& dir, const std::vector<uint32_t>& starts, uint32_t end) {
    // Each configuration gets a source of exactly the right length: starts 0, 3, 6 with end 9 give
    // three sources of 3 * 384 packets. PID and TS ID are numbered from 0x100 and 0x4000.
    auto doc = std::make_unique<CBsFileInfo>(kModeMux);
    ScriptedUi quiet;
    for (size_t k = 0; k < starts.size(); ++k) {
        const uint32_t length = (k + 1 < starts.size() ? starts[k + 1] : end) - starts[k];
        const std::string path = dir.File("t" + std::to_string(k) + ".trp");
        WriteFile(path, IndexedStream(length * 384, uint16_t(0x100 + k), 188));
        CTmccElement tmcc;
        // The start is set by hand instead of through AddTmccAfterTs, which would refuse the close
        // distances that one of the tests needs.
        tmcc.m_start = starts[k];
        tmcc.m_order = uint8_t(k);
        doc->m_tmccList.AddTmcc(tmcc);
        EXPECT_EQ(doc->m_tmccList.AddTs(PlainTs(path, uint64_t(length) * 384 * 188, kTc8psk, 48, kNum48, kDen48,
                                                188, uint16_t(0x4000 + k)), quiet), kOk);
    }
    return doc;
}

TEST_F(MuxWriterTest, EveryConfigurationIsAnnouncedBeforeItTakesEffect) {
    // Starts 0, 3 and 6: the information of each goes out two super-frames ahead and is still there at
    // its start, so the order of change reads 0, 1, 1, 1, 2, ... .
    auto doc = Timeline(dir, {0, 3, 6}, 9);
    ASSERT_EQ(PrepareAndRun(*doc), kOk);
    const auto out = ReadFile(dir.File("out.trp"));
    ASSERT_EQ(out.size(), 9u * kSuperFrameBytes);
    std::string orders;
    // The upper five bits of the first information byte are the order of change: 0x03 gives 0 and
    // 0x0B gives 1.
    for (uint32_t i = 0; i < 9; ++i) orders += char('0' + (Slot(out, i, 0, 2)[0] >> 3));
    // The change at 3 is announced from super-frame 1 and the change at 6 from super-frame 4, so
    // the order moves ahead of the packets, which are checked next.
    EXPECT_EQ(orders, "011122222");
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(PidOf(Slot(out, i, 4, 20)), 0x100 + i / 3) << i;
}

TEST_F(MuxWriterTest, ConfigurationsTooCloseToBeAnnouncedAreRefused) {
    // One super-frame apart, the second's information would replace the first's before it was ever
    // sent (the order of change read 0, 2, 2, ...). The check refuses such a time line before a run,
    // and refuses to place a configuration that close behind the last.
    for (const auto& starts : std::vector<std::vector<uint32_t>>{{0, 1, 2}, {0, 2}, {0, 5, 7}}) {
        // The last configuration lasts 5 super-frames, so its own length cannot be the cause of
        // the refusal.
        auto doc = Timeline(dir, starts, starts.back() + 5);
        ScriptedUi u;
        u.savePath = dir.File("close.trp");
        CMuxWriter writer(*doc, u);
        EXPECT_EQ(writer.Prepare(), kErrRefused);
        EXPECT_EQ(u.Texts(), std::vector<std::string>{msg::kTmccTooShort});
        // The refusal comes before the output is created, so an existing file of that name would
        // not be lost.
        EXPECT_FALSE(std::filesystem::exists(u.savePath));
    }
    CTmccList list;
    list.AddTmcc(CTmccElement{});
    // 768 packets at 192 per super-frame last 4 super-frames; the second TS below lasts 2. Neither
    // path exists, as the list does not open the files.
    ASSERT_EQ(list.AddTs(PlainTs("/x/a.trp", 2 * 384 * 188, kTc8psk, 24, kNum24, kDen24), ui), kOk);
    ASSERT_EQ(list.Last()->Duration(), 4u);
    ASSERT_EQ(list.AddTs(PlainTs("/x/b.trp", 384 * 188, kTc8psk, 24, kNum24, kDen24), ui), kOk);
    // Following the second TS, the new configuration would start at super-frame 2, which is too
    // close to the start at 0.
    EXPECT_EQ(list.AddTmccAfterTs(1, CTmccElement{}, ui), kErrRefused);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::kTmccTooShort});
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Last()->Duration(), 4u);  // as it was
    // The same call after the first TS gives a distance of 4 and succeeds, which also shows that
    // the refusal left the list usable.
    EXPECT_EQ(list.AddTmccAfterTs(0, CTmccElement{}, ui), kOk);
    EXPECT_EQ(list.Last()->m_start, 4u);
}

}  // namespace
}  // namespace plexor
