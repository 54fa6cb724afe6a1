// The stream tree's item model: QAbstractItemModelTester over a real file's description, the item
// records in their roles, the icons, and the stressed PCR item.

#include "orbitrax/app/qt/CStreamTreeModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>

#include "orbitrax/app/CKivaDoc.h"
#include "tests/orbitrax/app/InstrumentFixture.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace {

// Builds a stream description by opening a generated clip through a document, feeds it to the tree
// model and checks the rows, roles and icons that come back. The QApplication is created on the
// first call and shared afterwards; it must exist before the model's icons are used. The arguments
// are static because QApplication keeps references to them.
QApplication& App() {
    static int argc = 1;
    static char name[] = "tree_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the test's input devices must not outlive it at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Returns the description by value, so it outlives the document, fixture and temporary folder.
// EXPECT is used because ASSERT cannot return from a non-void function.
orbitrax::analysis::StreamDescription Described(const test::Bytes& stream) {
    InstrumentFixture f;
    test::TempDir dir;
    CKivaDoc doc(f.inst, dir.Path());
    EXPECT_EQ(doc.OpenDataFile(dir.Write("clip.trp", stream)), kDocOk);
    return doc.Description();
}

// Depth-first search: a row is tested before its children, and the first match wins. An invalid
// index means no match.
QModelIndex FindKind(const QAbstractItemModel& m, const QModelIndex& parent, int kind) {
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        if (i.data(CStreamTreeModel::KindRole).toInt() == kind) return i;
        if (QModelIndex found = FindKind(m, i, kind); found.isValid()) return found;
    }
    return {};
}

TEST(CStreamTreeModel, PassesTheModelTesterThroughResetsAndMarks) {
    App();
    CStreamTreeModel model;
    // Attached while the model is still empty, so it watches both resets and the mark changes;
    // Fatal aborts on a broken model rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    model.SetDescription(Described(test::ProgrammeAtRate(188 * 1000, 3.0)));
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    EXPECT_TRUE(model.IsRoot(root));
    EXPECT_EQ(root.data().toString(), "TS \"clip.trp\", Packets:1000");
    EXPECT_EQ(root.data(CStreamTreeModel::IconNumberRole).toInt(), 36);
    ASSERT_GE(model.rowCount(root), 1);
    const QModelIndex pat = model.index(0, 0, root);
    EXPECT_EQ(pat.data().toString(), "PAT PID:0x0, TblID:0x0, TSID:0x1, Prg:1");
    EXPECT_EQ(pat.parent(), root);
    EXPECT_FALSE(pat.data(Qt::DecorationRole).value<QIcon>().isNull());

    const QModelIndex pcr = FindKind(model, root, CStreamTreeModel::kPcrKind);
    ASSERT_TRUE(pcr.isValid());
    EXPECT_EQ(pcr.data(CStreamTreeModel::IdRole).toInt(), 0x101);
    EXPECT_EQ(pcr.data(CStreamTreeModel::IconNumberRole).toInt(), 44);
    // The same index is read before and after, so marking a PID must change the icon without
    // resetting the rows: 44 becomes 42, and -1 brings back 44.
    model.SetStressPid(0x101);
    EXPECT_EQ(pcr.data(CStreamTreeModel::IconNumberRole).toInt(), 42);
    model.SetStressPid(-1);
    EXPECT_EQ(pcr.data(CStreamTreeModel::IconNumberRole).toInt(), 44);

    model.SetDescription({});
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
