/*
 * Drives the model behind the demultiplexing dialog without a window, on a document read from a
 * freshly written multiplex. The model takes its rows from the document when it is built and keeps
 * edits to itself; Accept checks them and may question the scripted user, and Apply writes paths
 * and choices back.
 */
#include "plexor/ui/CDemuxDialogModel.h"

#include <gtest/gtest.h>

#include "plexor/core/CDemuxReader.h"
#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor::ui {
namespace {

using namespace plexor::test;

class DemuxDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        MixedMux m = MakeMixedMux(dir, 4);
        ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);
        ASSERT_EQ(reader.Open(dir.File("mux.trp"), doc, ui), kOk);
    }
    TempDir dir;
    ScriptedUi ui;
    CDemuxReader reader;
    CBsFileInfo doc;
};

TEST_F(DemuxDialogTest, RowsStartInTheInputsFolderAndMoveWithIt) {
    CDemuxDialogModel d(doc);
    EXPECT_EQ(d.Folder(), dir.Path());
    ASSERT_EQ(d.Count(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(d.At(r).enabled && d.At(r).checked) << r;
        EXPECT_EQ(d.At(r).path, dir.File("TS" + std::to_string(r + 1) + ".trp")) << r;
    }
    // One past the last TS: the row can be asked for, but is disabled.
    EXPECT_FALSE(d.At(4).enabled);
    d.SetPath(1, "mine.trp");      // no folder: back to the default name in the new folder
    d.ChoosePath(2, "/else/x.trp");
    // The trailing slash is dropped, and x.trp keeps its name while its folder changes.
    d.SetFolder("/out/");
    EXPECT_EQ(d.Folder(), "/out");
    EXPECT_EQ(d.At(0).path, "/out/TS1.trp");
    EXPECT_EQ(d.At(1).path, "/out/TS2.trp");
    EXPECT_EQ(d.At(2).path, "/out/x.trp");

    // A TS that has an output path keeps it.
    doc.m_tmccList.At(0).ActiveTs(0)->m_path = "/kept/a.trp";
    EXPECT_EQ(CDemuxDialogModel(doc).At(0).path, "/kept/a.trp");
}

TEST_F(DemuxDialogTest, OkNeedsPathsAndAChoiceAndAsksBeforeReplacing) {
    CDemuxDialogModel d(doc);
    d.SetPath(2, "");
    EXPECT_FALSE(d.Accept(ui));
    EXPECT_EQ(ui.Texts().back(), "Please enter a file path of TS3.");
    // TS3 still has no path, but with no row checked the complaint is about the missing choice
    // instead.
    for (int r = 0; r < 4; ++r) d.SetChecked(r, false);
    EXPECT_FALSE(d.Accept(ui));
    EXPECT_EQ(ui.Texts().back(), msg::kSelectTsToSave);

    // The edits in d were not applied, so this second model starts from the default paths again.
    // Only TS2's file exists, hence exactly one question.
    CDemuxDialogModel e(doc);
    WriteFile(e.At(1).path, {1, 2, 3});
    ui.answer = false;
    EXPECT_FALSE(e.Accept(ui));
    EXPECT_EQ(ui.questions, std::vector<std::string>{e.At(1).path + " already exists.\nDo you want to raplace it?"});
    ui.answer = true;
    EXPECT_TRUE(e.Accept(ui));
    e.ChoosePath(1, e.At(1).path);  // chosen in the save dialog, which asked already
    ui.questions.clear();
    EXPECT_TRUE(e.Accept(ui));
    EXPECT_TRUE(ui.questions.empty());

    e.SetChecked(3, false);
    e.Apply(doc);
    const CTmccElement& t = doc.m_tmccList.At(0);
    EXPECT_EQ(t.ActiveTs(0)->m_path, e.At(0).path);
    EXPECT_EQ(t.ActiveTs(3)->m_save, 0);
    EXPECT_EQ(t.ActiveTs(2)->m_save, 1);
}

}  // namespace
}  // namespace plexor::ui
