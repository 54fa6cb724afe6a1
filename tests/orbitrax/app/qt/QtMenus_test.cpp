// The window's menus on the offscreen platform: exactly the model's items, texts and commands in both
// modes and for each option board, states from the update rules when a popup opens, the large font,
// and the F9, F10 and F11 accelerators posting the Play, Record and Stop commands. Saves pictures of the
// window in each mode for people to look at.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include "orbitrax/app/CFrameController.h"
#include "orbitrax/app/CKivaDoc.h"
#include "orbitrax/app/CMenuCommands.h"
#include "orbitrax/app/qt/CQtMainWindow.h"
#include "orbitrax/app/qt/CStreamTreeModel.h"
#include "orbitrax/engine/WindowMessages.h"
#include "tests/orbitrax/app/FakeFrameFace.h"
#include "tests/orbitrax/app/InstrumentFixture.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace {

using orbitrax::OptionBoard;

// Qt keeps references to argc and argv for the whole life of the application, so both are static
// here; locals of an ordinary call would be gone while Qt still reads them. Later calls return the
// same instance.
QApplication& App() {
    static int argc = 1;
    static char name[] = "menus_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the test's input devices must not outlive it at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Writes the window's actions in exactly the form the MenuItem overload below uses, so the two
// results can be compared as strings. A separator is "---", a popup is its text followed by its
// items two spaces deeper, and a command is its text and id: id 40 one level down gives "  Text
// [40]". Changing the form in one overload alone makes every menu comparison fail.
void Render(const QList<QAction*>& actions, int depth, std::string& out) {
    for (QAction* a : actions) {
        out += std::string(depth * 2, ' ');
        if (a->isSeparator()) {
            out += "---\n";
        } else if (a->menu()) {
            out += a->text().toStdString() + "\n";
            Render(a->menu()->actions(), depth + 1, out);
        } else {
            out += a->text().toStdString() + " [" + std::to_string(a->data().toULongLong()) + "]\n";
        }
    }
}

// The model's side of the comparison. The id printed here comes from the item itself, while the
// window's side reads it from the action's data, so a command wired to another id shows up as a
// difference.
void Render(const std::vector<MenuItem>& items, int depth, std::string& out) {
    for (const auto& m : items) {
        out += std::string(depth * 2, ' ');
        if (m.kind == MenuItem::Kind::Separator) {
            out += "---\n";
        } else if (m.kind == MenuItem::Kind::Popup) {
            out += m.text + "\n";
            Render(m.items, depth + 1, out);
        } else {
            out += m.text + " [" + std::to_string(m.id) + "]\n";
        }
    }
}

// Searches depth first and returns the first match, or nullptr when no command carries the id. A
// popup is only searched, its own data is not compared. An action without data reads as 0, so 0 is
// no use as a search id.
QAction* FindAction(const QList<QAction*>& actions, uintptr_t id) {
    for (QAction* a : actions) {
        if (a->menu()) {
            if (QAction* found = FindAction(a->menu()->actions(), id)) return found;
        } else if (!a->isSeparator() && a->data().toULongLong() == id) {
            return a;
        }
    }
    return nullptr;
}

// Pictures are written only when ORBITRAX_SCREENSHOTS names a directory at build time; otherwise
// the casts just keep the unused parameters quiet. The results of mkpath and save are dropped, so
// a picture that can't be written doesn't fail a test.
void Save(QWidget& widget, const char* name) {
#ifdef ORBITRAX_SCREENSHOTS
    QDir().mkpath(ORBITRAX_SCREENSHOTS);
    widget.grab().save(QString(ORBITRAX_SCREENSHOTS) + "/" + name);
#else
    (void)widget, (void)name;
#endif
}

// Exists only for its place in the base list: bases are built before members, so the QApplication
// is there before WindowFixture builds its window. Qt aborts when a widget is created without one.
struct AppFirst {
    AppFirst() { App(); }
};

// The order of the members matters. doc needs dir, and menus needs window and queue, so menus
// comes last and is destroyed first. The window gets its pointer to menus in the constructor's
// body, when all members exist.
struct WindowFixture : AppFirst, InstrumentFixture {
    WindowFixture() { window.SetFrameParts(&menus, &inst); }
    CQtMainWindow window;
    FakeFrameFace face;
    test::TempDir dir;
    CKivaDoc doc{inst, dir.Path()};
    platform::MessageQueue queue;
    CMenuCommands menus{inst, ui, window, queue, CMenuCommands::Hooks{[this] { return &doc; }}};
};

// Runs 8 boards in 2 modes, 16 combinations in one window, so each round also checks that nothing
// of the previous menus is left behind.
TEST(QtMenus, MenusHoldTheModelsItemsInBothModesForEveryBoard) {
    WindowFixture f;
    for (int b = 0; b <= 7; ++b) {
        const auto board = static_cast<OptionBoard>(b);
        for (SystemMode mode : {SystemMode::Play, SystemMode::Record}) {
            SCOPED_TRACE(std::string(orbitrax::OptionBoardName(board)) +
                         (mode == SystemMode::Play ? " play" : " record"));
            // The instrument and the window are told the board and the mode separately; both must
            // agree before the menus are compared.
            f.inst.SetOptionBoard(board);
            f.inst.SetSystemMode(mode);
            f.inst.SetRecordMode(mode == SystemMode::Record);
            f.window.ShowOptionBar(board);
            f.window.ShowModeMenu(mode);
            std::string shown, model;
            Render(f.window.menuBar()->actions(), 0, shown);
            Render(MainMenu(mode, board), 0, model);
            EXPECT_EQ(shown, model);
            EXPECT_EQ(f.window.menuBar()->font().pointSize(), 15);
        }
    }
}

TEST(QtMenus, PopupsTakeTheirStatesFromTheRulesWhenTheyOpen) {
    WindowFixture f;
    f.window.ShowModeMenu(SystemMode::Play);
    f.inst.SetLoop(false);
    QAction* play = f.window.menuBar()->actions().at(2);
    ASSERT_EQ(play->text(), "&Play");
    // No popup is really opened. Emitting aboutToShow by hand sets off the same update that
    // opening the popup would.
    Q_EMIT play->menu()->aboutToShow();
    QAction* loopOff = FindAction(f.window.menuBar()->actions(), orbitrax::kCmdLoopOff);
    ASSERT_NE(loopOff, nullptr);
    // The submenu is reached through the action's parent. It gets its own aboutToShow, because the
    // states of the loop items are checked after that popup's signal and not just after the one of
    // the popup around it.
    QMenu* loop = qobject_cast<QMenu*>(loopOff->parent());
    ASSERT_NE(loop, nullptr);
    Q_EMIT loop->aboutToShow();
    EXPECT_TRUE(loopOff->isChecked());
    EXPECT_FALSE(FindAction(f.window.menuBar()->actions(), orbitrax::kCmdLoopOn)->isChecked());
    QMenu* file = f.window.menuBar()->actions().at(0)->menu();
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(FindAction(f.window.menuBar()->actions(), orbitrax::kCmdOpen)->isEnabled());
    // Nothing has been opened in this fixture, so the recent file entry has no file to offer.
    EXPECT_FALSE(FindAction(f.window.menuBar()->actions(), orbitrax::kCmdRecentFile)->isEnabled());
}

TEST(QtMenus, FunctionKeysPostPlayRecordAndStop) {
    WindowFixture f;
    CFrameController frame(f.inst, f.ui, f.face, f.queue, nullptr);
    std::vector<uintptr_t> commands;
    // Keeps the ids of WM_COMMAND messages only; whatever else reaches the queue is answered with
    // 0 and ignored.
    f.queue.SetHandler([&](const platform::Message& m) {
        if (m.msg == platform::WM_COMMAND) commands.push_back(m.wParam);
        return intptr_t(0);
    });
    // The attachment is held in a named local until the test ends. It is declared after frame and
    // so is destroyed before it.
    const CQtMainWindow::Attachment attached = f.window.Attach(f.queue, frame);
    f.window.show();
    f.window.activateWindow();
    // Qt matches shortcuts against the active window, so keys sent before activation could be
    // lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    for (Qt::Key key : {Qt::Key_F9, Qt::Key_F10, Qt::Key_F11}) QTest::keyClick(&f.window, key);
    // The key presses only post. The handler sees the commands when the queue is pumped, in the
    // order of the keys.
    f.queue.PumpFor(std::chrono::milliseconds(0));
    EXPECT_EQ(commands,
              (std::vector<uintptr_t>{orbitrax::kCmdPlay, orbitrax::kCmdRecord, orbitrax::kCmdStop}));
}

TEST(QtMenus, OptionBarsAndPicturesOfEachMode) {
    WindowFixture f;
    const std::string clip = f.dir.Write("clip.trp", test::ProgrammeAtRate(188 * 2000, 3.0));
    // An assertion, since the pane texts and the title below depend on the open document.
    ASSERT_EQ(f.doc.OpenDataFile(clip), kDocOk);
    f.window.ShowDocument(f.doc);
    f.window.ShowModeMenu(SystemMode::Play);
    f.window.show();
    EXPECT_EQ(f.window.Pane(0)->text(), "ARIB");
    EXPECT_EQ(f.window.Pane(1)->text(), "188");
    EXPECT_EQ(f.window.Pane(2)->text(), "INTERNAL");
    EXPECT_EQ(f.window.windowTitle(), "clip.trp - Orbitrax");
    Save(f.window, "window_play_offscreen.png");

    f.inst.SetOptionBoard(OptionBoard::Ieee1394);
    f.window.ShowOptionBar(OptionBoard::Ieee1394);
    // Must be an assertion too: the next line indexes the list.
    ASSERT_EQ(f.window.OptionBar()->actions().size(), 3);
    EXPECT_EQ(f.window.OptionBar()->actions()[0]->text(), "IEEE1394 Connection");
    EXPECT_TRUE(f.window.OptionBar()->isVisible());
    f.window.ShowBars(false, true);  // the toolbar command hides the option's bar with the main one
    EXPECT_FALSE(f.window.OptionBar()->isVisible());
    f.window.ShowBars(true, true);

    f.inst.SetRecordMode(true);
    f.inst.SetSystemMode(SystemMode::Record);
    f.window.ShowModeMenu(SystemMode::Record);
    EXPECT_EQ(f.window.menuBar()->actions().at(2)->text(), "&Record");
    // The document is still open here; it is the switch to Record that empties the tree and the
    // third pane.
    EXPECT_EQ(f.window.TreeModel()->rowCount(), 0);
    EXPECT_EQ(f.window.Pane(2)->text(), "");
    Save(f.window, "window_record_offscreen.png");

    f.window.ShowRemoteLockout(true);
    EXPECT_TRUE(f.window.LockoutWindow()->isVisible());
    f.window.ShowRemoteLockout(false);
    EXPECT_FALSE(f.window.LockoutWindow()->isVisible());
}

}  // namespace
