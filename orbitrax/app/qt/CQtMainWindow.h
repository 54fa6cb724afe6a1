#pragma once
// The Qt face of orbitrax: a 640 x 480 window without a caption, centred on the screen, that shows the
// frame controller and hosts the main window's message queue in Qt's event loop. Message boxes are Qt
// message boxes. It only shows: the menus come from the menu model and post the frame's commands (their
// states from the update rules), F9, F10 and F11 are its accelerators, the tree shows the document's
// stream description, the status panes and the run-status bar show what the frame says.

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

#include "orbitrax/app/CFrameFace.h"
#include "orbitrax/app/MenuModel.h"
#include "orbitrax/app/UserInterface.h"
#include "orbitrax/dialogs/controls/qt/CQtFileDialogs.h"

class QLabel;
class QTimer;
class QToolBar;
class QTreeView;
class CFrameController;
class CInstrument;
class CMenuCommands;
class CQtRunStatusBar;
class CStreamTreeModel;
struct CPrivateSetting;
namespace platform {
class MessageQueue;
}

class CQtMainWindow : public QMainWindow, public UserInterface, public CFrameFace {
    Q_OBJECT

public:
    // The window's service of a queue, for as long as it lives: it must end before the queue does, so it is
    // declared after the application that owns the queue, and the window itself may outlive both.
    class [[nodiscard]] Attachment {
    public:
        explicit Attachment(CQtMainWindow* window) : m_window(window) {}
        Attachment(Attachment&& other) noexcept : m_window(other.m_window) { other.m_window = nullptr; }
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;
        Attachment& operator=(Attachment&&) = delete;
        ~Attachment() {
            if (m_window) m_window->Detach();
        }

    private:
        CQtMainWindow* m_window;
    };

    explicit CQtMainWindow(QWidget* parent = nullptr);
    ~CQtMainWindow() override;

    // Serves the queue (pumped whenever something is queued and on a short timer) and lets the menus talk
    // to the frame, until the attachment ends. When the queue stops, every box still open is closed (as
    // if cancelled), no new box is shown, and Qt's loop is ended: the program ends in order.
    Attachment Attach(platform::MessageQueue& queue, CFrameController& frame);
    bool IsAttached() const { return m_queue != nullptr; }
    // The frame's menu commands and the instrument the menus, panes and tree show (null: the bare frame).
    void SetFrameParts(CMenuCommands* menus, const CInstrument* instrument);
    // The dialogs the menus open (null: the file dialogs only), and the file selector's stored layout.
    void SetDialogs(UserDialogs* dialogs) { m_dialogs = dialogs; }
    void SetLayout(CPrivateSetting* layout) { m_fileDialogs.SetLayout(layout); }
    // Keeps the window painted and its queue served for `ms` milliseconds: the start-up's waits.
    static void ServeFor(int ms);

    // UserInterface
    void ShowMessage(MessageKind kind, std::string_view text) override;
    Answer Ask(MessageKind kind, std::string_view text, Buttons buttons, Answer defaultAnswer) override;
    ShutdownChoice AskShutdown() override;
    void Beep(BeepKind kind) override;
    void RefreshStatusPane(orbitrax::StatusPane pane) override;
    void SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state) override;
    void SetWaitCursor(bool on) override;
    UserDialogs& Dialogs() override { return m_dialogs ? *m_dialogs : m_fileDialogs; }

    // CFrameFace
    void Minimize() override;
    bool ToolbarVisible() const override;
    bool StatusBarVisible() const override;
    void ShowBars(bool toolbar, bool statusBar) override;
    void ShowModeMenu(SystemMode mode) override;
    void ShowOptionBar(orbitrax::OptionBoard board) override;
    void ShowAutoPlayCountdown(int secondsLeft) override;
    void ShowRunStatus(const RunStatus& status) override;
    void ShowDocument(const CKivaDoc& document) override;
    void ShowInputDescription(const orbitrax::analysis::StreamDescription& description) override;
    void MarkStressPid(int pid) override;
    void ShowRemoteLockout(bool on) override;
    void ShowRemoteBar(bool on) override;
    void ShowModulatorChannel(int channel) override;
    void ShowModulatorLock(bool locked) override;

    QLabel* Lamp(int index) const { return m_lamps[index]; }
    QDialog* AutoPlayDialog() const { return m_autoPlay; }
    QLabel* Pane(int index) const { return m_panes[index]; }
    QTreeView* Tree() const { return m_tree; }
    CStreamTreeModel* TreeModel() const { return m_treeModel; }
    CQtRunStatusBar* RunStatusBar() const { return m_runStatus; }
    QWidget* LockoutWindow() const { return m_lockout; }
    QToolBar* OptionBar() const { return m_optionBar; }
    QToolBar* RemoteBar() const { return m_remoteBar; }
    // Every status pane shows the instrument's values again.
    void RefreshPanes();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Detach();
    void PumpQueue();
    // The queue has stopped: the open boxes go, the program's end is not held up by a user.
    void EndForGood();
    void PostCommand(uintptr_t id);
    void BuildMenus();
    void BuildAccelerators();
    void BuildStatusBar();
    void FillToolbar(QToolBar* bar, const std::vector<ToolButton>& buttons);
    void ShowTreeMenu(const QPoint& at);
    void UpdateToolbars();

    platform::MessageQueue* m_queue = nullptr;
    CFrameController* m_frame = nullptr;
    QTimer* m_pumpTimer = nullptr;
    bool m_ending = false;
    QToolBar* m_toolbar = nullptr;
    QToolBar* m_remoteBar = nullptr;
    QToolBar* m_optionBar = nullptr;
    QLabel* m_panes[7] = {};
    QTreeView* m_tree = nullptr;
    CStreamTreeModel* m_treeModel = nullptr;
    CQtRunStatusBar* m_runStatus = nullptr;
    QWidget* m_lockout = nullptr;
    CMenuCommands* m_menus = nullptr;
    const CInstrument* m_instrument = nullptr;
    UserDialogs* m_dialogs = nullptr;
    CQtFileDialogs m_fileDialogs{this, nullptr};
    SystemMode m_mode = SystemMode::Play;
    orbitrax::OptionBoard m_board = orbitrax::OptionBoard::None;
    QLabel* m_lamps[2] = {};
    QPointer<QDialog> m_autoPlay;
    QLabel* m_autoPlayText = nullptr;
};
