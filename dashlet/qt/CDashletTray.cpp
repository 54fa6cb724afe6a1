/*
 * Shows the program as a tray icon with a menu and drives the frame's message queue from the Qt
 * event loop. Menu clicks are posted to that queue as WM_COMMAND messages rather than handled
 * here. Pump runs from the queue's wake hook and from a timer, and quits the application once the
 * queue's own Pump returns false. Attach sets the window these steps depend on; before it, and
 * after Detach, commands and pumps do nothing.
 */
#include "dashlet/qt/CDashletTray.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <string>

#include "dashlet/CDashletLog.h"
#include "dashlet/DashletMessages.h"
#include "platform/MessageQueue.h"

namespace dashlet {

namespace {

// The panel drawn small: a dark face with the play lamp (green) and the record lamp (red).
QIcon PanelIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(48, 52, 60));
    p.setPen(QColor(20, 20, 24));
    p.drawRoundedRect(1, 5, 30, 22, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 200, 90));
    p.drawEllipse(QPointF(10, 16), 5, 5);
    p.setBrush(QColor(220, 60, 50));
    p.drawEllipse(QPointF(22, 16), 5, 5);
    return QIcon(pixmap);
}

QMessageBox::Icon BoxIcon(BoxKind kind) {
    switch (kind) {
        case BoxKind::Information:
            return QMessageBox::Information;
        case BoxKind::Warning:
            return QMessageBox::Warning;
        case BoxKind::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

CDashletTray::CDashletTray(CDashletLog& log, QObject* parent)
    : QObject(parent), m_log(log), m_menu(new QMenu) {
    m_menu->addAction("&Exit", this, [this] { PostCommand(kCmdExit); });
    m_menu->addSeparator();
    m_menu->addAction("&About...", this, [this] { PostCommand(kCmdAbout); });
    m_icon = new QSystemTrayIcon(PanelIcon(), this);
    // The icon does not take ownership of the menu, so m_menu has to keep it alive.
    m_icon->setContextMenu(m_menu.get());
}

CDashletTray::~CDashletTray() {
    Detach();
    m_icon->hide();
}

void CDashletTray::Detach() {
    // The hook captures this object, so it must be cleared before the object goes.
    if (m_window) m_window->SetWakeHook({});
    m_window = nullptr;
}

void CDashletTray::Attach(platform::MessageQueue& window) {
    m_window = &window;
    // Posted from any thread: a queued call brings the pump onto this thread.
    window.SetWakeHook([this] {
        QMetaObject::invokeMethod(
            this, [this] { Pump(); }, Qt::QueuedConnection);
    });
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Pump(); });
    // The hook covers posted messages; this tick also pumps every 50 ms when nothing is posted,
    // handing the queue the current time.
    timer->start(50);
}

bool CDashletTray::ShowIcon() {
    // False means only that no icon is shown: the pump and the boxes do not depend on it.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        m_log.Line("no notification area: running without the tray icon");
        return false;
    }
    m_icon->show();
    return true;
}

void CDashletTray::Pump() {
    if (m_window && !m_window->Pump(std::chrono::steady_clock::now())) QApplication::quit();
}

void CDashletTray::PostCommand(uintptr_t id) {
    if (m_window) m_window->Post(platform::WM_COMMAND, id, 0);
}

void CDashletTray::ShowMessage(BoxKind kind, std::string_view caption, std::string_view text) {
    // Logged on the calling thread first, so the line does not wait for the box.
    m_log.Line(std::string(caption) + ": " + std::string(text));
    // A queued box opens after the caller has gone on, when the views may point to freed text, so
    // the lambda captures QString copies.
    const QString title = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    const QString body = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    auto show = [kind, title, body] {
        QMessageBox box(BoxIcon(kind), title, body, QMessageBox::Ok);
        // Blocks this call until the box is closed, but runs a nested event loop, so timer ticks
        // and queued calls still arrive meanwhile.
        box.exec();
    };
    // The reader thread reports communication errors: the box goes to the interface thread and the
    // reader does not wait for it.
    if (QThread::currentThread() == thread()) {
        show();
    } else {
        QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
    }
}

void CDashletTray::ShowAbout() {
    m_log.Line(std::string("Dashlet Version ") + kVersion);
    QMessageBox::about(nullptr, "About Dashlet", QString("Dashlet Version %1").arg(kVersion));
}

}  // namespace dashlet
