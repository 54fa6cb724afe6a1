#pragma once
// The Qt face of orbitrax: a 640 x 480 window without a caption, centred on the screen, that shows the
// frame controller and hosts the main window's message queue in Qt's event loop. Message boxes are Qt
// message boxes; the menus post the frame's commands.

#include <QMainWindow>
#include <QDialog>
#include <QPointer>

#include "orbitrax/app/CFrameFace.h"
#include "orbitrax/app/UserInterface.h"

class QLabel;
class QToolBar;
class CFrameController;
namespace platform {
class MessageQueue;
}

class CQtMainWindow : public QMainWindow, public UserInterface, public CFrameFace {
    Q_OBJECT

public:
    explicit CQtMainWindow(QWidget* parent = nullptr);
    ~CQtMainWindow() override;

    // The queue this window serves (pumped whenever something is queued and on a short timer) and the
    // frame its menus talk to. When the queue stops, Qt's loop is ended.
    void Attach(platform::MessageQueue& queue, CFrameController& frame);

    // UserInterface
    void ShowMessage(MessageKind kind, std::string_view text) override;
    Answer Ask(MessageKind kind, std::string_view text, Buttons buttons, Answer defaultAnswer) override;
    ShutdownChoice AskShutdown() override;
    void Beep(BeepKind kind) override;
    void RefreshStatusPane(orbitrax::StatusPane pane) override;
    void SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state) override;
    void SetWaitCursor(bool on) override;

    // CFrameFace
    void Minimize() override;
    bool ToolbarVisible() const override;
    bool StatusBarVisible() const override;
    void ShowBars(bool toolbar, bool statusBar) override;
    void ShowModeMenu(SystemMode mode) override;
    void ShowOptionBar(orbitrax::OptionBoard board) override;
    void ShowAutoPlayCountdown(int secondsLeft) override;

    QLabel* Lamp(int index) const { return m_lamps[index]; }
    QDialog* AutoPlayDialog() const { return m_autoPlay; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void PumpQueue();
    void PostCommand(uintptr_t id);
    void BuildMenus();

    platform::MessageQueue* m_queue = nullptr;
    CFrameController* m_frame = nullptr;
    QToolBar* m_toolbar = nullptr;
    QLabel* m_panes[4] = {};
    QLabel* m_lamps[2] = {};
    QPointer<QDialog> m_autoPlay;
    QLabel* m_autoPlayText = nullptr;
};
