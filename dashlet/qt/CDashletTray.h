#pragma once
// The tray face of dashlet: an icon in the notification area whose menu has "&Exit" and "&About...",
// message boxes for what the program shows, and the frame's message queue hosted in Qt's event loop.
// Without a notification area the program runs on without the icon. The menu only posts the frame's
// commands; what they do is the frame's business.

#include <QObject>
#include <memory>

#include "dashlet/DashletUserInterface.h"

class QMenu;
class QSystemTrayIcon;

namespace platform {
class MessageQueue;
}

namespace dashlet {

class CDashletLog;

class CDashletTray : public QObject, public DashletUserInterface {
    Q_OBJECT

public:
    explicit CDashletTray(CDashletLog& log, QObject* parent = nullptr);
    ~CDashletTray() override;

    // The queue this face serves: pumped whenever something is queued and on a short timer (for the
    // blink timer). When the queue stops, Qt's loop ends.
    void Attach(platform::MessageQueue& window);
    void Detach();  // before the queue goes away

    // Shows the icon; false (logged) when there is no notification area.
    bool ShowIcon();

    QMenu* Menu() const { return m_menu.get(); }
    QSystemTrayIcon* Icon() const { return m_icon; }

    // DashletUserInterface
    void ShowMessage(BoxKind kind, std::string_view caption, std::string_view text) override;
    void ShowAbout() override;

private:
    void Pump();
    void PostCommand(uintptr_t id);

    CDashletLog& m_log;
    platform::MessageQueue* m_window = nullptr;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_icon = nullptr;
};

}  // namespace dashlet
