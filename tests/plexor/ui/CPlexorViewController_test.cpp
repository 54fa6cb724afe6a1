/*
 * Exercises the main window's controller with a scripted user and scripted dialogs in place of a
 * window. Commands go through the view to the document's configuration list and, for Execute, on
 * to a run in another thread. The run's messages arrive at ui.onRun; the test collects them and
 * passes them to OnRunMessage on its own thread, which is when the progress dialog and the
 * document's current run are updated. Dialog answers have to be set before the command that asks
 * for them.
 */
#include "plexor/ui/CPlexorViewController.h"

#include <gtest/gtest.h>

#include <future>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "plexor/ui/CDeMuxDoc.h"
#include "plexor/ui/PlexorUiTexts.h"
#include "tests/plexor/ui/PlexorUiTestSupport.h"

namespace plexor::ui {
namespace {

using namespace plexor::test;
using test::ScriptedDialogs;

class ViewControllerTest : public ::testing::Test {
protected:
    // The view is built on *doc, so the document comes first. The change hook is set before
    // OnFirstShow, which gives an empty document its first configuration. A test may call this
    // again to switch modes; ui, dialogs and settings carry over, earlier messages included.
    void Make(int32_t mode) {
        doc = std::make_unique<CPlexorUiDoc>(mode);
        view = std::make_unique<CPlexorViewController>(*doc, ui, dialogs, settings);
        view->m_onChanged = [this] { ++redraws; };
        view->OnFirstShow();
    }
    // A 188-byte TS file of `superFrames` super-frames at 12 TC8PSK slots.
    std::string TsFile(const std::string& name, uint32_t superFrames, uint16_t pid = 0x100) {
        // 12 slots in 8 frames make 96 packets to a super-frame, so 20 super-frames take 1920
        // packets.
        WriteFile(dir.File(name), IndexedStream(96 * superFrames, pid));
        return dir.File(name);
    }
    // Adds a TS through the command: 12 slots of TC8PSK at their capacity.
    void AddTs(const std::string& path, uint16_t id) {
        dialogs.openPath = path;
        dialogs.onEditTs = [id](CTsEditModel& m) {
            m.SetHqSlots(12);
            m.SetTsId(id);
            // At this rate 96 packets of 204 bytes, or 156672 bits, last 11.07 ms, which is one
            // super-frame.
            ASSERT_TRUE(m.SetRateText("14.152500"));
        };
        // Add acts on the selection: with the root selected it can offer a new configuration
        // instead of a TS.
        view->Select(CPlexorViewController::kNothingSelected);
        view->Add();
    }
    CTmccList& List() { return doc->Info().m_tmccList; }

    TempDir dir;
    ScriptedUi ui;
    ScriptedDialogs dialogs{ui};
    CPlexorSettings settings{dir.Path()};
    // Declared before view, which refers to it, and so destroyed after it.
    std::unique_ptr<CPlexorUiDoc> doc;
    std::unique_ptr<CPlexorViewController> view;
    int redraws = 0;
};

TEST_F(ViewControllerTest, TheTreeShowsTheConfigurationUnderTheCursor) {
    Make(kModeMux);
    EXPECT_EQ(List().Count(), 1);  // added on first show
    EXPECT_EQ(view->Root().text, kEmptyTmccItem);
    EXPECT_EQ(view->Root().icon, kIconMux);
    AddTs(TsFile("a.trp", 20), 0x4010);
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.front().second;
    // 20 super-frames of 11.07 ms are 221.4 ms, shown as 221.
    EXPECT_EQ(view->Root().text, "TMCC : 00, 00:00:00:000, 00:00:00:221,   20");
    const auto items = view->Children();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "TS1 : 00:00:00:221, 20, \"a.trp\", 12, 0x4010");
    EXPECT_EQ(items[0].icon, kIconTs);
    EXPECT_EQ(items[0].lane, 0);
    EXPECT_TRUE(doc->Modified());
    for (auto [mode, icon] : {std::pair{kModeSTmcc, kIconSTmcc}, {kModeMuxSTmcc, kIconMuxSTmcc}, {kModeDemux, kIconDemux}}) {
        EXPECT_EQ(ConfigurationIcon(mode), icon);
    }
}

TEST_F(ViewControllerTest, ANewConfigurationFollowsAChosenTs) {
    Make(kModeMux);
    AddTs(TsFile("a.trp", 20), 0x4010);
    AddTs(TsFile("b.trp", 10, 0x200), 0x4011);
    ASSERT_EQ(List().Last()->ActiveCount(), 2);
    List().Last()->m_order = 31;
    view->Select(CPlexorViewController::kRootSelected);
    // Choice 2 is b.trp, the shorter TS. The new configuration starts where that one ends, at
    // super-frame 10, and the first configuration is cut to the same length although a.trp would
    // run to 20.
    dialogs.addTmccChoice = 2;
    int presetOrder = -1;
    dialogs.onEditTmcc = [&presetOrder](CTmccEditModel& m) {
        presetOrder = m.Order();
        m.SetSwitchOn(1);
    };
    view->Add();
    // The empty slots were filled first, and the dummy cannot be chosen.
    EXPECT_EQ(ui.questions, std::vector<std::string>{msg::kFillDummyQuestion});
    EXPECT_EQ(dialogs.offered, (std::vector<int>{1, 2}));
    EXPECT_EQ(presetOrder, 0);  // 31 + 1, modulo 32
    ASSERT_EQ(List().Count(), 2);
    EXPECT_EQ(List().m_cursor, 1);
    EXPECT_EQ(List().Last()->m_start, 10u);
    EXPECT_EQ(List().Last()->m_order, 0);
    EXPECT_EQ(List().Last()->m_switchOn, 1u);
    EXPECT_EQ(List().At(0).m_duration, 10u);
    // The two TS added above and the dummy that took the remaining 24 slots.
    EXPECT_EQ(List().At(0).ActiveCount(), 3);

    // Cancel at "Add TMCC" adds nothing.
    dialogs.okAddTmcc = false;
    AddTs(TsFile("c.trp", 30, 0x300), 0x4012);
    view->Select(CPlexorViewController::kRootSelected);
    view->Add();
    EXPECT_EQ(List().Count(), 2);
}

TEST_F(ViewControllerTest, EnablingFollowsModeCursorAndRun) {
    Make(kModeMux);
    EXPECT_TRUE(view->Enabled(Command::Add));
    EXPECT_FALSE(view->Enabled(Command::Execute));
    EXPECT_FALSE(view->Enabled(Command::Next));
    AddTs(TsFile("a.trp", 20), 0x4010);
    EXPECT_TRUE(view->Enabled(Command::Execute));
    // Appended straight to the list, past the controller, so the cursor stays on the first
    // configuration.
    List().AddTmcc(CTmccElement{});
    List().Last()->m_start = 20;
    EXPECT_TRUE(view->Enabled(Command::Next));
    EXPECT_FALSE(view->Enabled(Command::Previous));
    EXPECT_FALSE(view->Enabled(Command::Add));  // the cursor is not on the last
    EXPECT_FALSE(view->Enabled(Command::Delete));
    view->Last();
    EXPECT_TRUE(view->Enabled(Command::Delete));
    EXPECT_TRUE(view->Enabled(Command::Previous));
    EXPECT_FALSE(view->Enabled(Command::Execute));  // the last configuration has no TS
    // The cursor stays within the list: a step past either end only brings a message.
    view->Next();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kLastTmcc});
    view->First();
    view->Previous();
    EXPECT_EQ(ui.Texts().back(), kFirstTmcc);
    EXPECT_TRUE(view->Enabled(Command::Save));

    // Mode 3: Add only while there is no TS.
    Make(kModeSTmcc);
    EXPECT_TRUE(view->Enabled(Command::Add));
    AddTs(TsFile("s.trp", 5), 0x4010);
    EXPECT_FALSE(view->Enabled(Command::Add));
    EXPECT_TRUE(view->Enabled(Command::Delete));
}

TEST_F(ViewControllerTest, ASecondTsIsRefusedInModeThree) {
    Make(kModeSTmcc);
    AddTs(TsFile("s.trp", 5), 0x4010);
    ASSERT_EQ(List().Last()->ActiveCount(), 1);
    // Add refuses by itself even though Enabled already rules it out. A dropped file meets the
    // same limit by another way, with a message of its own.
    view->Add();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kOnlyOneItem});
    view->DropFile(TsFile("t.trp", 5));
    EXPECT_EQ(ui.Texts().back(), msg::kTsLimit);
    EXPECT_EQ(List().Last()->ActiveCount(), 1);
}

TEST_F(ViewControllerTest, DeletingAsksFirstAndNeedsASelection) {
    Make(kModeMux);
    AddTs(TsFile("a.trp", 20), 0x4010);
    AddTs(TsFile("b.trp", 20, 0x200), 0x4011);
    view->Select(CPlexorViewController::kNothingSelected);
    view->Delete();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kSelectATs});
    view->Select(1);
    dialogs.okConfirm = false;
    view->Delete();
    EXPECT_EQ(List().Last()->ActiveCount(), 2);
    dialogs.okConfirm = true;
    view->Select(1);
    view->Delete();
    // Two questions, the first answered no: a refused deletion has still been asked about.
    EXPECT_EQ(dialogs.confirms, (std::vector<std::string>{kRemoveTs, kRemoveTs}));
    EXPECT_EQ(List().Last()->ActiveCount(), 1);
    view->Select(CPlexorViewController::kRootSelected);
    view->Delete();
    EXPECT_EQ(dialogs.confirms.back(), kRemoveTmcc);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(view->Root().text, kEmptyTmccItem);

    // Not on the last configuration: only a beep.
    List().AddTmcc(CTmccElement{});
    List().AddTmcc(CTmccElement{});
    List().m_cursor = 0;
    view->Delete();
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_EQ(List().Count(), 2);
}

TEST_F(ViewControllerTest, AnEditRefusedOrCancelledLeavesTheModel) {
    Make(kModeMux);
    // A file without sync bytes: the probe's message, nothing added.
    WriteFile(dir.File("zeros.trp"), std::vector<uint8_t>(4000, 0));
    AddTs(dir.File("zeros.trp"), 1);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::kNoSyncByte});
    EXPECT_EQ(List().Last()->ActiveCount(), 0);
    // From here on the scripted user cancels, first in the file dialog, then in the TS dialog.
    dialogs.okOpen = false;
    AddTs(TsFile("a.trp", 5), 1);
    EXPECT_EQ(List().Last()->ActiveCount(), 0);
    dialogs.okOpen = true;
    dialogs.okEditTs = false;
    AddTs(TsFile("a.trp", 5), 1);
    EXPECT_EQ(List().Last()->ActiveCount(), 0);
    // The configuration that the first show added does not count as a change either.
    EXPECT_FALSE(doc->Modified());
}

TEST_F(ViewControllerTest, ARunReportsItsProgressAndEditingWaitsForItsEnd) {
    Make(kModeMux);
    // 384 packets fill all 48 slots for one super-frame, so the run has 40 to write and is not yet
    // done at progress 31.
    WriteFile(dir.File("a.trp"), IndexedStream(40 * 384, 0x100));
    dialogs.openPath = dir.File("a.trp");
    dialogs.onEditTs = [](CTsEditModel& m) { ASSERT_TRUE(m.SetRateText("56.610000")); };
    view->Add();
    ASSERT_EQ(List().Last()->ActiveCount(), 1);
    ui.savePath = dir.File("out.trp");

    // The run stops at its first progress message until the window has tried to edit.
    std::promise<void> edited;
    auto editedDone = edited.get_future();
    std::vector<std::pair<int, long>> messages;
    std::mutex mutex;
    // Called on the run's thread while the test goes on in its own, hence the lock. It is released
    // before the wait, so that a blocked run does not hold it.
    ui.onRun = [&](int w, long l) {
        {
            std::lock_guard lock(mutex);
            messages.emplace_back(w, l);
        }
        if (w == kRunProgress && l == 31) editedDone.wait();
    };
    view->Execute();
    ASSERT_TRUE(doc->Running());
    EXPECT_FALSE(view->Enabled(Command::Add));
    EXPECT_FALSE(view->Enabled(Command::Delete));
    EXPECT_FALSE(view->Enabled(Command::Execute));
    const size_t before = ui.boxes.size();
    view->Add();
    view->Select(0);
    view->Delete();
    view->DropFile(dir.File("a.trp"));
    ASSERT_EQ(ui.boxes.size(), before + 3);
    for (size_t i = before; i < ui.boxes.size(); ++i) EXPECT_EQ(ui.boxes[i].second, kRunGoingOn);
    EXPECT_EQ(List().Last()->ActiveCount(), 1);
    // Has to come before Wait: the run is blocked on this promise and would otherwise not end.
    edited.set_value();
    doc->CurrentRun()->Wait();
    // The run has ended but is still the document's current one; handling its messages closes the
    // dialog and clears it.
    for (auto [w, l] : messages) view->OnRunMessage(w, l);
    // Progress counts from 0, so message 31 stands for 32 of 40 super-frames, or 80 percent.
    EXPECT_EQ(dialogs.percents, (std::vector<int>{0, 80, 100}));
    EXPECT_EQ(dialogs.closed, std::vector<bool>{true});
    EXPECT_EQ(doc->CurrentRun(), nullptr);
    EXPECT_FALSE(doc->Running());
    EXPECT_EQ(ReadFile(dir.File("out.trp")).size(), 40u * kSuperFrameBytes);
    EXPECT_TRUE(view->Enabled(Command::Add));
}

TEST_F(ViewControllerTest, ADemultiplexingDocumentIsOnlyReadAndSplit) {
    MixedMux m = MakeMixedMux(dir, 6);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
    auto demux = std::make_unique<CDeMuxDoc>();
    ASSERT_EQ(demux->Open(dir.File("mux.trp"), ui), kOk);
    // Set up by hand, as Make builds only the plain document type. The stream is opened first, so
    // that OnFirstShow finds a configuration with its four TS.
    doc = std::move(demux);
    view = std::make_unique<CPlexorViewController>(*doc, ui, dialogs, settings);
    view->OnFirstShow();
    EXPECT_EQ(view->Root().icon, kIconDemux);
    EXPECT_EQ(view->Children().size(), 4u);
    EXPECT_FALSE(view->Enabled(Command::Add));
    EXPECT_FALSE(view->Enabled(Command::Delete));
    EXPECT_FALSE(view->Enabled(Command::Save));
    EXPECT_TRUE(view->Enabled(Command::Execute));
    view->DropFile(dir.File("a.trp"));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kDemuxNoChange});

    dialogs.onDemux = [](CDemuxDialogModel& d) { d.SetChecked(3, false); };
    std::vector<std::pair<int, long>> messages;
    // Filled by the run and read only after Wait, so it does without a lock.
    ui.onRun = [&messages](int w, long l) { messages.emplace_back(w, l); };
    view->Execute();
    doc->CurrentRun()->Wait();
    for (auto [w, l] : messages) view->OnRunMessage(w, l);
    EXPECT_EQ(dialogs.closed, std::vector<bool>{true});
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(std::filesystem::exists(dir.File("TS" + std::to_string(row) + ".trp")), row != 4) << row;
    }
    // Unchecking a row changes what is written, yet the document does not count as modified.
    EXPECT_FALSE(doc->Modified());
}

}  // namespace
}  // namespace plexor::ui
