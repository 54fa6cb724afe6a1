#include "orbitrax/app/qt/CQtMainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <thread>

#include "orbitrax/app/CApplication.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/qt/CStreamTreeModel.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/LocalLink.h"
#include "tests/orbitrax/app/FakeHardware.h"

namespace {

QApplication& App() {
    // QApplication keeps a reference to argc and uses the argv strings for as long as it lives, so
    // these are static as well. Qt allows one application object per process, which is why the
    // tests share this one.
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
    // Options for a PC whose front panel does not answer: the start-up shows "Front Panel does not respond."
    CApplicationOptions OptionsWithoutPanel() {
        CApplicationOptions o = Options();
        o.runtimeFolder = m_dir + "/nopanel";
        std::filesystem::create_directory(o.runtimeFolder);
        return o;
    }
    // Closes the window's queue from another thread, as the termination-signal thread does.
    static void CloseFromAnotherThread(platform::MessageQueue& queue) {
        std::thread([&queue] { queue.Post(platform::WM_CLOSE); }).join();
    }
    // The text of the message box open now, or empty.
    static QString OpenBoxText() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box ? box->text() : QString();
    }
    // A hang fails the test instead of blocking it: every box still open after ten seconds is closed.
    static void Guard(QObject* context) {
        QTimer::singleShot(10000, context, [] {
            ADD_FAILURE() << "still waiting after ten seconds";
            while (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
            QApplication::exit(99);
        });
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
    // The centres are rounded to whole pixels, so a difference of one in each direction is
    // accepted.
    EXPECT_LE((window.frameGeometry().center() - area.center()).manhattanLength(), 2);
}

TEST_F(QtWindowTest, StartsRunsAndClosingTheWindowEndsInOrder) {
    CQtMainWindow window;
    CApplication app(window, window, m_hw, Options());
    const auto attached = window.Attach(app.MainWindow(), app.Frame());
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
    const auto attached = window.Attach(app.MainWindow(), app.Frame());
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

TEST_F(QtWindowTest, InRecordModeTheTreeShowsTheInput) {
    CQtMainWindow window;
    CInstrument instrument;
    window.SetFrameParts(nullptr, &instrument);
    orbitrax::analysis::StreamDescription input;
    input.rootText = "M-TMCC";
    input.items.resize(1);
    input.items[0].label = "TSID:0x40F1, TC8PSK/48";
    window.ShowInputDescription(input);
    EXPECT_TRUE(window.TreeModel()->Description().rootText.empty()) << "Play mode shows the data file";
    instrument.SetSystemMode(SystemMode::Record);
    window.ShowInputDescription(input);
    EXPECT_EQ(window.TreeModel()->Description(), input);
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
    EXPECT_EQ(window.Ask(MessageKind::Warning, kShutdownQuestion, Buttons::YesNoCancel, Answer::Cancel),
              Answer::No);
    EXPECT_EQ(seen, (QStringList{"Orbitrax", kShutdownQuestion, "&No", "&Yes", "Cancel"}));
}

// The application owns the queue; the attachment ends the window's service of it before the queue goes, so
// the window may outlive the application (under AddressSanitizer this was a use after free).
TEST_F(QtWindowTest, TheWindowOutlivesTheApplicationWhoseQueueItServed) {
    CQtMainWindow window;
    {
        CApplication app(window, window, m_hw, Options());
        const auto attached = window.Attach(app.MainWindow(), app.Frame());
        EXPECT_TRUE(window.IsAttached());
        ASSERT_EQ(app.InitInstance(), kAppOk);
        app.ExitInstance();
    }
    EXPECT_FALSE(window.IsAttached());
    window.close();  // a close after the queue has gone reaches nothing
}

TEST_F(QtWindowTest, TheWindowIsShownAtOnceAndServedWhileTheStartUpLooksForTheFrontPanel) {
    CQtMainWindow window;
    CApplicationOptions options = OptionsWithoutPanel();
    options.panelTries = 3;
    options.panelIntervalMs = 200;
    options.sleep = [](int ms) { CQtMainWindow::ServeFor(ms); };
    constexpr uintptr_t kProbe = platform::WM_USER + 100;
    bool probeSeenVisible = false;
    options.frameCommand = [&](const platform::Message& m) -> intptr_t {
        if (m.msg == kProbe) probeSeenVisible = window.isVisible();
        return 0;
    };
    CApplication app(window, window, m_hw, options);
    const auto attached = window.Attach(app.MainWindow(), app.Frame());
    window.show();
    // While the search waits: a message posted to the window is handled, and Qt's own timers run.
    bool qtTimerRan = false;
    QTimer::singleShot(50, &window, [&] {
        qtTimerRan = true;
        app.MainWindow().Post(kProbe);
    });
    QString boxText;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            box->accept();
        }
    });
    closer.start(20);
    Guard(&window);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(app.InitInstance(), kAppOk);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_TRUE(qtTimerRan);
    EXPECT_TRUE(probeSeenVisible);
    EXPECT_EQ(boxText, "Front Panel does not respond.");
    app.ExitInstance();
}

// A termination signal posts WM_CLOSE from its own thread; whatever box is open, the end does not wait for a
// user.
TEST_F(QtWindowTest, AClosedQueueEndsTheBoxOfTheStartUpAndTheStartUpSavesTheState) {
    CQtMainWindow window;
    CApplicationOptions options = OptionsWithoutPanel();
    options.panelTries = 1;
    options.sleep = [](int) {};
    CApplication app(window, window, m_hw, options);
    const auto attached = window.Attach(app.MainWindow(), app.Frame());
    window.show();
    QString boxText;
    QTimer::singleShot(100, &window, [&] {
        boxText = OpenBoxText();
        CloseFromAnotherThread(app.MainWindow());
    });
    Guard(&window);
    ASSERT_EQ(app.InitInstance(), kAppOk);
    EXPECT_EQ(boxText, "Front Panel does not respond.");
    EXPECT_TRUE(app.MainWindow().IsStopped());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/ZarCurrent.set"));
    app.ExitInstance();
    EXPECT_EQ(m_hw.closed, 1);
}

TEST_F(QtWindowTest, AClosedQueueEndsTheShutdownQuestionAndQtsLoop) {
    CQtMainWindow window;
    CApplicationOptions options = Options();
    options.shutdownCommand = options.rebootCommand = "touch " + m_dir + "/asked";
    CApplication app(window, window, m_hw, options);
    const auto attached = window.Attach(app.MainWindow(), app.Frame());
    window.show();
    ASSERT_EQ(app.InitInstance(), kAppOk);
    QString boxText;
    QTimer::singleShot(0, &window,
                       [&] { app.MainWindow().Post(orbitrax::CommandMessage(orbitrax::kCmdShutdown)); });
    QTimer::singleShot(200, &window, [&] {
        boxText = OpenBoxText();
        CloseFromAnotherThread(app.MainWindow());
    });
    Guard(&window);
    EXPECT_EQ(App().exec(), 0);
    EXPECT_EQ(boxText, kShutdownQuestion);
    EXPECT_TRUE(app.MainWindow().IsStopped());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    app.ExitInstance();
    EXPECT_EQ(m_hw.closed, 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/asked"));  // the question was cancelled, not answered
}
