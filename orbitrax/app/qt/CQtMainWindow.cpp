#include "orbitrax/app/qt/CQtMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <iostream>

#include "orbitrax/app/CFrameController.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/MessageQueue.h"
#include "platform/Trace.h"

namespace {

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

}  // namespace

CQtMainWindow::CQtMainWindow(QWidget* parent) : QMainWindow(parent) {
    // The instrument's screen: 640 x 480, no caption, in the middle of the screen.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle("Orbitrax");
    setFixedSize(640, 480);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(320, 240));
    }
    BuildMenus();
    m_toolbar = addToolBar("Main");
    m_toolbar->setMovable(false);
    m_toolbar->addAction("Play", [this] { PostCommand(orbitrax::kCmdPlay); });
    m_toolbar->addAction("Stop", [this] { PostCommand(orbitrax::kCmdStop); });

    static const char* kPaneNames[] = {"Stream", "Packet", "Clock", "Rate"};
    for (int i = 0; i < 4; ++i) {
        m_panes[i] = new QLabel(kPaneNames[i], this);
        statusBar()->addPermanentWidget(m_panes[i]);
    }
    static const char* kLampNames[] = {"PLAY", "REC"};
    for (int i = 0; i < 2; ++i) {
        m_lamps[i] = new QLabel(kLampNames[i], this);
        m_lamps[i]->setProperty("lampState", 0);
        statusBar()->addPermanentWidget(m_lamps[i]);
    }
    setCentralWidget(new QLabel("", this));
}

// The queue and the frame belong to the application; the attachment has let go of them before they go.
CQtMainWindow::~CQtMainWindow() = default;

void CQtMainWindow::BuildMenus() {
    // Only the life-cycle commands so far; the mode menus grow as the frame does.
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("Mi&nimize", [this] { PostCommand(orbitrax::kCmdMinimize); });
    file->addAction("Shut&down", [this] { PostCommand(orbitrax::kCmdShutdown); });
    file->addSeparator();
    file->addAction("E&xit", [this] { PostCommand(orbitrax::kCmdExit); });
    QMenu* mode = menuBar()->addMenu("&Mode");
    mode->addAction("&Play", [this] { PostCommand(orbitrax::kCmdPlayMode); });
    mode->addAction("&Record", [this] { PostCommand(orbitrax::kCmdRecordMode); });
}

CQtMainWindow::Attachment CQtMainWindow::Attach(platform::MessageQueue& queue, CFrameController& frame) {
    m_queue = &queue;
    m_frame = &frame;
    m_ending = false;
    // Posted from any thread: a queued call brings the pump onto this thread.
    queue.SetWakeHook([this] {
        QMetaObject::invokeMethod(
            this, [this] { PumpQueue(); }, Qt::QueuedConnection);
    });
    // Timers of the queue are due without anyone posting: look now and then.
    if (!m_pumpTimer) {
        m_pumpTimer = new QTimer(this);
        connect(m_pumpTimer, &QTimer::timeout, this, [this] { PumpQueue(); });
    }
    m_pumpTimer->start(50);
    return Attachment(this);
}

void CQtMainWindow::Detach() {
    if (m_queue) m_queue->SetWakeHook({});
    if (m_pumpTimer) m_pumpTimer->stop();
    m_queue = nullptr;
    m_frame = nullptr;
}

void CQtMainWindow::ServeFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void CQtMainWindow::PumpQueue() {
    // Also called from inside a message box's loop, as a modal loop dispatched messages on the
    // instrument: a thread waiting in a send is not held up by a box the user has not closed yet.
    if (!m_queue || m_ending) return;
    if (!m_queue->Pump(std::chrono::steady_clock::now())) EndForGood();
}

void CQtMainWindow::EndForGood() {
    m_ending = true;
    if (m_pumpTimer) m_pumpTimer->stop();
    // A box may be open (a start-up message, a question): its loop would hold the end up until a user
    // came. Each one is cancelled, the innermost first, and returns to its caller, which runs on to the end.
    QMetaObject::invokeMethod(
        this,
        [] {
            while (QWidget* box = QApplication::activeModalWidget()) {
                auto* dialog = qobject_cast<QDialog*>(box);
                if (!dialog) break;
                dialog->reject();
                dialog->hide();
            }
        },
        Qt::QueuedConnection);
    QApplication::quit();
}

void CQtMainWindow::PostCommand(uintptr_t id) {
    if (m_queue) m_queue->Post(orbitrax::CommandMessage(id));
}

void CQtMainWindow::closeEvent(QCloseEvent* event) {
    // Closing the window is the Exit command, refused during a capture like the menu's.
    if (m_queue && !m_queue->IsStopped()) {
        event->ignore();
        PostCommand(orbitrax::kCmdExit);
        return;
    }
    event->accept();
}

void CQtMainWindow::ShowMessage(MessageKind kind, std::string_view text) {
    if (m_ending) {
        // Nobody is asked to close a box any more: the text goes to the log.
        std::cerr << "orbitrax: " << text << std::endl;
        return;
    }
    platform::Trace("box: %.*s", static_cast<int>(text.size()), text.data());
    switch (kind) {
        case MessageKind::Information:
            QMessageBox::information(this, "Orbitrax", Text(text));
            break;
        case MessageKind::Warning:
            QMessageBox::warning(this, "Orbitrax", Text(text));
            break;
        case MessageKind::Error:
            QApplication::beep();
            QMessageBox::critical(this, "Orbitrax", Text(text));
            break;
    }
}

Answer CQtMainWindow::Ask(MessageKind kind, std::string_view text, Buttons buttons, Answer defaultAnswer) {
    if (m_ending) return defaultAnswer;
    QMessageBox box(this);
    box.setWindowTitle("Orbitrax");
    box.setText(Text(text));
    box.setIcon(kind == MessageKind::Error     ? QMessageBox::Critical
                : kind == MessageKind::Warning ? QMessageBox::Warning
                                               : QMessageBox::Question);
    struct Choice {
        Answer answer;
        QMessageBox::StandardButton button;
    };
    std::vector<Choice> choices;
    switch (buttons) {
        case Buttons::Ok:
            choices = {{Answer::Ok, QMessageBox::Ok}};
            break;
        case Buttons::OkCancel:
            choices = {{Answer::Ok, QMessageBox::Ok}, {Answer::Cancel, QMessageBox::Cancel}};
            break;
        case Buttons::YesNo:
            choices = {{Answer::Yes, QMessageBox::Yes}, {Answer::No, QMessageBox::No}};
            break;
        case Buttons::YesNoCancel:
            choices = {{Answer::Yes, QMessageBox::Yes},
                       {Answer::No, QMessageBox::No},
                       {Answer::Cancel, QMessageBox::Cancel}};
            break;
    }
    for (const auto& c : choices) {
        QPushButton* b = box.addButton(c.button);
        if (c.answer == defaultAnswer) box.setDefaultButton(b);
    }
    box.exec();
    for (const auto& c : choices) {
        if (box.clickedButton() == box.button(c.button)) return c.answer;
    }
    return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
}

ShutdownChoice CQtMainWindow::AskShutdown() {
    if (m_ending) return ShutdownChoice::Cancel;
    QMessageBox box(this);
    box.setWindowTitle("Shutdown");
    box.setText(kShutdownQuestion);
    box.setIcon(QMessageBox::Warning);
    QPushButton* shutdown = box.addButton("Shutdown", QMessageBox::AcceptRole);
    QPushButton* reboot = box.addButton("Reboot", QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.exec();
    if (box.clickedButton() == shutdown) return ShutdownChoice::Shutdown;
    if (box.clickedButton() == reboot) return ShutdownChoice::Reboot;
    return ShutdownChoice::Cancel;
}

void CQtMainWindow::Beep(BeepKind) {
    QApplication::beep();
}

void CQtMainWindow::RefreshStatusPane(orbitrax::StatusPane pane) {
    if (pane >= 0 && pane < 4) m_panes[pane]->update();
}

void CQtMainWindow::SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state) {
    const int i = lamp == orbitrax::Lamp::Play ? 0 : 1;
    static const char* kStyles[] = {"", "background: #3c3;", "background: #cc3;"};
    const int s = static_cast<int>(state);
    m_lamps[i]->setProperty("lampState", s);
    m_lamps[i]->setStyleSheet(s >= 0 && s < 3 ? kStyles[s] : "");
}

void CQtMainWindow::SetWaitCursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void CQtMainWindow::Minimize() {
    showMinimized();
}

bool CQtMainWindow::ToolbarVisible() const {
    return !m_toolbar->isHidden();
}

bool CQtMainWindow::StatusBarVisible() const {
    return !statusBar()->isHidden();
}

void CQtMainWindow::ShowBars(bool toolbar, bool statusBarOn) {
    m_toolbar->setHidden(!toolbar);
    statusBar()->setHidden(!statusBarOn);
}

void CQtMainWindow::ShowModeMenu(SystemMode) {}

void CQtMainWindow::ShowOptionBar(orbitrax::OptionBoard) {}

void CQtMainWindow::ShowAutoPlayCountdown(int secondsLeft) {
    if (secondsLeft < 0) {
        if (m_autoPlay) m_autoPlay->close();
        return;
    }
    if (!m_autoPlay) {
        m_autoPlay = new QDialog(this);
        m_autoPlay->setAttribute(Qt::WA_DeleteOnClose);
        m_autoPlay->setWindowTitle("Auto Play");
        auto* layout = new QVBoxLayout(m_autoPlay);
        m_autoPlayText = new QLabel(m_autoPlay);
        layout->addWidget(m_autoPlayText);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, m_autoPlay);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::rejected, this, [this] {
            if (m_frame) m_frame->CancelAutoPlay();
        });
        m_autoPlay->show();
    }
    m_autoPlayText->setText(QString("Playback starts in %1 seconds.").arg(secondsLeft));
}
