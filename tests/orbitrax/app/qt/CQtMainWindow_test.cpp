#include "orbitrax/app/qt/CQtMainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <filesystem>

#include "orbitrax/app/CApplication.h"
#include "platform/LocalLink.h"
#include "tests/orbitrax/app/FakeHardware.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class QtWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        char tmpl[] = "/tmp/qtwindow_test.XXXXXX";
        m_dir = mkdtemp(tmpl);
        ASSERT_EQ(m_panel.Open("Untitled - Dashlet", m_dir), 0);  // a panel, so no message box waits
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    CApplicationOptions Options() {
        CApplicationOptions o;
        o.configFolder = m_dir;
        o.runtimeFolder = m_dir;
        o.startFolder = m_dir;
        return o;
    }
    std::string m_dir;
    platform::LocalLinkReceiver m_panel;
    FakeHardware m_hw;
};

}  // namespace

TEST_F(QtWindowTest, IsA640By480WindowWithoutCaptionInTheMiddleOfTheScreen) {
    CQtMainWindow window;
    window.show();
    EXPECT_EQ(window.size(), QSize(640, 480));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((window.frameGeometry().center() - area.center()).manhattanLength(), 2);
}

TEST_F(QtWindowTest, StartsRunsAndClosingTheWindowEndsInOrder) {
    CQtMainWindow window;
    CApplication app(window, window, m_hw, Options());
    window.Attach(app.MainWindow(), app.Frame());
    window.show();
    ASSERT_EQ(app.InitInstance(), kAppOk);
    window.ShowBars(false, true);  // the user hides the toolbar
    // Closing the window is the Exit command; it ends Qt's loop through the frame.
    QTimer::singleShot(50, &window, [&] { window.close(); });
    QTimer::singleShot(10000, &window, [] { QApplication::exit(99); });  // a hang fails, it does not block
    EXPECT_EQ(App().exec(), 0);
    EXPECT_TRUE(app.MainWindow().IsStopped());
    app.ExitInstance();
    EXPECT_EQ(m_hw.closed, 1);
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/ZarCurrent.set"));
    EXPECT_EQ(app.PrivateSetting().m_toolbarVisible, 0);
    EXPECT_EQ(app.PrivateSetting().m_statusBarVisible, 1);
}

TEST_F(QtWindowTest, CancelInTheAutoPlayCountDownDropsAutoPlay) {
    CQtMainWindow window;
    CApplication app(window, window, m_hw, Options());
    window.Attach(app.MainWindow(), app.Frame());
    ASSERT_EQ(app.InitInstance(), kAppOk);
    ASSERT_TRUE(app.Frame().StartAutoPlay(30));
    QDialog* dialog = window.AutoPlayDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Auto Play");
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(app.Frame().AutoPlayPending());
    app.ExitInstance();
}

TEST_F(QtWindowTest, LampsFollowTheFrame) {
    CQtMainWindow window;
    window.SetLamp(orbitrax::Lamp::Play, orbitrax::LampState::Lit);
    window.SetLamp(orbitrax::Lamp::Record, orbitrax::LampState::Blinking);
    EXPECT_EQ(window.Lamp(0)->property("lampState").toInt(), 1);
    EXPECT_EQ(window.Lamp(1)->property("lampState").toInt(), 2);
}

// The shutdown question is a dialog of its own, asked for by name: the face never tells it by its text.
TEST_F(QtWindowTest, TheShutdownQuestionIsItsOwnDialogAndAnOrdinaryBoxIsNever) {
    CQtMainWindow window;
    window.show();
    // Clicks the button of the given text in the box that opens next; notes the box's title, text, buttons.
    auto clickNext = [](const QString& button, QStringList& seen) {
        QTimer::singleShot(0, [button, &seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no message box";
                return;
            }
            seen << box->windowTitle() << box->text();
            QStringList names;
            for (QAbstractButton* b : box->buttons()) names << b->text();
            names.sort();
            seen << names;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) b->click();
        });
    };
    struct Case {
        const char* button;
        ShutdownChoice expected;
    };
    for (const Case& c : {Case{"Shutdown", ShutdownChoice::Shutdown}, Case{"Reboot", ShutdownChoice::Reboot},
                          Case{"Cancel", ShutdownChoice::Cancel}}) {
        SCOPED_TRACE(c.button);
        QStringList seen;
        clickNext(c.button, seen);
        EXPECT_EQ(window.AskShutdown(), c.expected);
        EXPECT_EQ(seen, (QStringList{"Shutdown", kShutdownQuestion, "Cancel", "Reboot", "Shutdown"}));
    }
    // Another question with the same words keeps its own buttons.
    QStringList seen;
    clickNext("&No", seen);
    EXPECT_EQ(window.Ask(MessageKind::Warning, kShutdownQuestion, Buttons::YesNoCancel, Answer::Cancel), Answer::No);
    EXPECT_EQ(seen, (QStringList{"Orbitrax", kShutdownQuestion, "&No", "&Yes", "Cancel"}));
}
