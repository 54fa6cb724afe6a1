#include "plexor/ui/qt/CQtPlexorMainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTreeView>

#include "plexor/core/CfgFile.h"
#include "plexor/ui/PlexorUiTexts.h"
#include "plexor/ui/qt/CPlexorTreeModel.h"
#include "plexor/ui/qt/CQtPlexorView.h"
#include "plexor/ui/qt/QtTexts.h"
#include "tests/plexor/ui/PlexorUiTestSupport.h"
#include "tests/plexor/ui/qt/QtTestApp.h"

namespace plexor::ui::qt {
namespace {

using namespace plexor::test;

TEST(QtPlexor, FileFiltersInQtsForm) {
    // Qt separates filters with two semicolons and the patterns within one filter with spaces.
    EXPECT_EQ(QtFilter(kTsFilter).toStdString(), "TS File (*.trp *.ts);;All Files (*)");
    EXPECT_EQ(QtFilter(kCfgFilter).toStdString(), "Configuration Files (*.cfg);;All Files (*)");
}

TEST(QtPlexor, TheMainFrameFollowsItsActiveDocument) {
    test::App();
    TempDir dir;
    CPlexorSettings settings(dir.Path());
    ScriptedUi ui;
    CPlexorAppController app(settings, ui);
    CQtPlexorMainWindow window(app);
    window.show();
    EXPECT_EQ(window.ActiveView(), nullptr);
    EXPECT_FALSE(window.Action(Command::Add)->isVisible());

    MixedMux m = MakeMixedMux(dir, 4);
    ASSERT_EQ(SaveCfgFile(dir.File("mixed.cfg"), m.doc, ui), kCfgOk);
    CQtPlexorView* view = window.OpenPath(Q(dir.File("mixed.cfg")));
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(window.ActiveView(), view);
    EXPECT_EQ(window.windowTitle().toStdString(), "Plexor - [mixed.cfg]");
    EXPECT_EQ(view->Model()->rowCount(view->Model()->index(0, 0)), 3);
    EXPECT_TRUE(window.Action(Command::Execute)->isEnabled());
    EXPECT_TRUE(window.Action(Command::Add)->isEnabled());
    EXPECT_TRUE(window.Action(Command::Save)->isEnabled());
    EXPECT_FALSE(window.Action(Command::Next)->isEnabled());
    EXPECT_EQ(settings.Recent().front(), dir.File("mixed.cfg"));

    // A new document of mode 3 with its own title.
    CQtPlexorView* fresh = window.NewDocument(kModeSTmcc);
    QApplication::processEvents();
    EXPECT_EQ(fresh->Document().Title(), "Plexor1");
    EXPECT_EQ(window.windowTitle().toStdString(), "Plexor - [Plexor1]");
    EXPECT_EQ(fresh->Document().Info().m_tmccList.Count(), 1);  // a configuration on first show
    EXPECT_FALSE(window.Action(Command::Execute)->isEnabled());
    EXPECT_FALSE(window.Action(Command::Previous)->isEnabled());
}

}  // namespace
}  // namespace plexor::ui::qt
