// The controls' Qt views on the offscreen platform: the ten-key pad's buttons, keys and focus moves,
// the numeric edit's keys, and the file selector's list, header clicks and stored layout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "orbitrax/app/CRegistrySettings.h"
#include "orbitrax/dialogs/controls/qt/CQtFileSelector.h"
#include "orbitrax/dialogs/controls/qt/CQtNumericEdit.h"
#include "orbitrax/dialogs/controls/qt/CQtTenKeyPad.h"
#include "platform/DriveMap.h"
#include "tests/support/TempFiles.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "controls_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the test's input devices must not outlive it at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

TEST(CQtTenKeyPad, ButtonsKeysAndArrowFocus) {
    App();
    CQtTenKeyPad pad;
    EXPECT_EQ(pad.windowTitle(), "10 Key Pad");
    pad.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pad));
    pad.Button("4")->click();
    pad.Button("2")->click();
    QTest::keyClick(&pad, Qt::Key_Period);
    QTest::keyClick(&pad, Qt::Key_5);
    EXPECT_EQ(pad.Display()->text(), "42.5");
    QTest::keyClick(&pad, Qt::Key_Backspace);
    EXPECT_EQ(pad.Text(), "42.");
    pad.Button("8")->setFocus();
    QTest::keyClick(&pad, Qt::Key_Up);
    EXPECT_EQ(pad.focusWidget(), pad.Button("2"));
    pad.Button("ENT")->click();
    EXPECT_EQ(pad.result(), QDialog::Accepted);
    EXPECT_EQ(pad.Text(), "42.");
}

TEST(CQtNumericEdit, KeysGoThroughTheModel) {
    App();
    CQtNumericEdit edit(nullptr, true);
    edit.setText("19");
    edit.setSelection(1, 1);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "1.");
    EXPECT_EQ(edit.selectedText(), ".");
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_A);  // refused: beeps, nothing typed
    EXPECT_EQ(edit.text(), "1.");
    QTest::keyClick(&edit, Qt::Key_7);
    EXPECT_EQ(edit.text(), "1.7");
    edit.SetReadOnlyField(true);
    QTest::keyClick(&edit, Qt::Key_8);
    EXPECT_EQ(edit.text(), "1.7");
}

// A dialog hears of every change the user makes, as with a plain line edit: typed, stepped, or from the
// pad that Space opens (typed on the keyboard, Enter for ENT).
TEST(CQtNumericEdit, TellsEveryChangeTheUserMakesAndSpaceOpensThePad) {
    App();
    CQtNumericEdit edit(nullptr, true);
    QStringList told;
    QObject::connect(&edit, &QLineEdit::textEdited, [&](const QString& t) { told << t; });
    edit.SetValue(5);
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_0);
    edit.setSelection(0, 1);
    QTest::keyClick(&edit, Qt::Key_Up);
    QTimer::singleShot(0, [] {
        auto* pad = qobject_cast<CQtTenKeyPad*>(QApplication::activeModalWidget());
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->Display()->text(), "");
        for (Qt::Key k : {Qt::Key_1, Qt::Key_3, Qt::Key_Period, Qt::Key_5, Qt::Key_Return})
            QTest::keyClick(pad, k);
    });
    QTest::keyClick(&edit, Qt::Key_Space);
    EXPECT_EQ(edit.text(), "13.5");
    EXPECT_TRUE(edit.isModified());
    EXPECT_EQ(told, (QStringList{"50", "60", "13.5"}));  // SetValue is the program's, not told
}

TEST(CQtFileSelector, ListsTheFolderSortsByHeaderAndStoresTheLayout) {
    App();
    test::TempDir dir;
    dir.Write("b.ts", test::Bytes(2048, 0x47));
    dir.Write("a.ts", test::Bytes(1536, 0x47));
    platform::Drives().SetDrive('D', dir.Path());
    CPrivateSetting layout;
    {
        CQtFileSelector selector("D:\\", layout);
        EXPECT_EQ(selector.windowTitle(), "Select File");
        QTreeWidget* list = selector.List();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "Up One Level");
        EXPECT_EQ(list->topLevelItem(1)->text(0), "a.ts");
        EXPECT_EQ(list->topLevelItem(1)->text(1), "1,536");
        EXPECT_EQ(list->columnWidth(0), 260);
        list->header()->sectionClicked(0);  // the current column again: reversed
        EXPECT_EQ(list->topLevelItem(0)->text(0), "b.ts");
        list->setColumnWidth(2, 170);
        list->setCurrentItem(list->topLevelItem(1));  // a.ts
        selector.show();
#ifdef ORBITRAX_SCREENSHOTS
        QDir().mkpath(ORBITRAX_SCREENSHOTS);
        selector.grab().save(QString(ORBITRAX_SCREENSHOTS) + "/file_selector_offscreen.png");
#endif
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(selector.result(), QDialog::Accepted);
        EXPECT_EQ(selector.ChosenPath(), "D:\\a.ts");
    }
    EXPECT_EQ(layout.m_fileListStyle, -1);
    EXPECT_EQ(layout.m_dateWidth, 170);
    platform::Drives().SetDrive('D', "");
}

}  // namespace
