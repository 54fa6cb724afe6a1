#include "plexor/ui/qt/CPlexorTreeModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "tests/plexor/ui/PlexorUiTestSupport.h"
#include "tests/plexor/ui/qt/QtTestApp.h"

namespace plexor::ui::qt {
namespace {

using namespace plexor::test;

// Builds an element that needs no file on disk. The id goes into the path in decimal, so 0x11
// yields ts17.trp while the tree shows 0x0011.
CTsElement Ts(uint16_t id, uint32_t slots, uint32_t duration) {
    CTsElement ts;
    ts.m_path = "/in/ts" + std::to_string(id) + ".trp";
    ts.m_tsId = id;
    ts.m_layer[0] = CTsLayer{kTc8psk, slots};
    ts.m_layer[1] = CTsLayer{kModeUnused, 0};
    ts.m_contractSlots = uint16_t(slots);
    ts.m_duration = duration;
    return ts;
}

TEST(PlexorTreeModel, AdaptsTheControllersTreeThroughEveryChange) {
    test::App();
    TempDir dir;
    ScriptedUi ui;
    plexor::ui::test::ScriptedDialogs dialogs(ui);
    CPlexorSettings settings(dir.Path());
    CPlexorUiDoc doc(kModeMuxSTmcc);
    CPlexorViewController controller(doc, ui, dialogs, settings);
    CPlexorTreeModel model(controller);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    controller.m_onChanged = [&model] { model.Reload(); };
    controller.OnFirstShow();

    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(model.rowCount(root), 0);
    EXPECT_EQ(root.data().toString().toStdString(), "TMCC : 0, 00:00:00:000, 00:00:00:000, 0");
    EXPECT_EQ(root.data(CPlexorTreeModel::kLaneRole).toInt(), -1);
    EXPECT_FALSE(root.data(Qt::DecorationRole).value<QIcon>().isNull());

    CTmccList& list = doc.Info().m_tmccList;
    ASSERT_EQ(list.AddTs(Ts(0x10, 12, 30), ui), 0);
    ASSERT_EQ(list.AddTs(Ts(0x11, 20, 10), ui), 0);
    controller.First();
    ASSERT_EQ(model.rowCount(root), 2);
    const QModelIndex second = model.index(1, 0, root);
    EXPECT_EQ(second.data().toString().toStdString(), "TS2 : 00:00:00:111, 10, \"ts17.trp\", 20, 0x0011");
    EXPECT_EQ(second.data(CPlexorTreeModel::kLaneRole).toInt(), 1);
    EXPECT_EQ(model.parent(second), root);
    EXPECT_FALSE(model.index(2, 0, root).isValid());
    EXPECT_FALSE(model.index(0, 1, root).isValid());
    EXPECT_EQ(model.rowCount(second), 0);

    // A second configuration from super-frame 10, on which only the first TS goes on.
    ASSERT_EQ(list.AddTmccAfterTs(1, CTmccElement{}, ui), 0);
    controller.Last();
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 1);
    EXPECT_EQ(model.index(0, 0).data().toString().toStdString(), "TMCC : 01, 00:00:00:111, 00:00:00:332,   20");
    controller.Select(CPlexorViewController::kRootSelected);
    ASSERT_EQ(list.RemoveLastTmcc(), 0);
    controller.First();
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 2);
}

}  // namespace
}  // namespace plexor::ui::qt
