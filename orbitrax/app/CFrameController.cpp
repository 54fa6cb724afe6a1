/*
 * Routes the main window's messages: exit, shutdown, minimise, close and the count-down timer are
 * dealt with here, status updates go to the user interface and engine events to their hook. What
 * is left goes to the command hook, or yields 0 without one. The count-down lives in
 * m_autoPlayLeft between timer ticks, and its end re-enters the same queue as an ordinary Play
 * command.
 */
#include "orbitrax/app/CFrameController.h"

#include <chrono>

#include "orbitrax/app/CFrontPanelLink.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/Trace.h"

CFrameController::CFrameController(CInstrument& instrument, UserInterface& ui, CFrameFace& face,
                                   platform::MessageQueue& window, CFrontPanelLink* panel)
    : m_instrument(instrument), m_ui(ui), m_face(face), m_window(window), m_panel(panel) {}

void CFrameController::Attach() {
    // The handler holds a bare `this`, so the controller has to outlive the window's use of it.
    m_window.SetHandler([this](const platform::Message& m) { return Handle(m); });
}

intptr_t CFrameController::Handle(const platform::Message& message) {
    switch (message.msg) {
        case platform::WM_COMMAND:
            return OnCommand(message);
        case platform::WM_CLOSE:
            Close();
            return 0;
        case platform::WM_TIMER:
            if (message.wParam == kAutoPlayTimer) {
                OnAutoPlayTick();
                return 0;
            }
            return m_hooks.command ? m_hooks.command(message) : 0;
        case orbitrax::WM_STATUS_UPDATE:
            m_ui.RefreshStatusPane(orbitrax::StatusUpdateMessage::From(message).pane);
            return 0;
        case orbitrax::WM_ENGINE_ERROR:
            if (m_hooks.engineEvent) {
                m_hooks.engineEvent(orbitrax::EngineEventMessage::From(message));
            } else {
                platform::Trace("engine event %lu (%ld) not handled yet", static_cast<unsigned long>(message.wParam),
                                static_cast<long>(message.lParam));
            }
            return 0;
        default:
            return m_hooks.command ? m_hooks.command(message) : 0;
    }
}

intptr_t CFrameController::OnCommand(const platform::Message& message) {
    switch (message.wParam) {
        case orbitrax::kCmdExit:
            OnExit();
            return 0;
        case orbitrax::kCmdShutdown:
            OnShutdown();
            return 0;
        case orbitrax::kCmdMinimize:
            m_face.Minimize();
            return 0;
        default:
            return m_hooks.command ? m_hooks.command(message) : 0;
    }
}

void CFrameController::OnExit() {
    if (m_instrument.IsRecording()) {
        m_ui.ShowMessage(MessageKind::Error, kNotInRecording);
        return;
    }
    Close();
}

void CFrameController::OnShutdown() {
    if (m_instrument.IsRecording()) {
        m_ui.ShowMessage(MessageKind::Error, kNotInRecording);
        return;
    }
    const ShutdownChoice choice = m_ui.AskShutdown();
    if (choice == ShutdownChoice::Cancel) return;
    // Nothing is closed here: the choice is only handed on, true for a reboot, false for a
    // shutdown.
    if (m_hooks.shutdownSystem) m_hooks.shutdownSystem(choice == ShutdownChoice::Reboot);
}

void CFrameController::SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state) {
    m_ui.SetLamp(lamp, state);
    if (m_panel) m_panel->PostLamp(lamp, state);
}

bool CFrameController::StartAutoPlay(int seconds) {
    if (!m_window.SetTimer(kAutoPlayTimer, std::chrono::milliseconds(1000))) {
        m_ui.ShowMessage(MessageKind::Error, "SetTimer is error.");
        return false;
    }
    // A zero or negative wait becomes 0, since -1 would mean that no count-down runs. Given 3, the
    // ticks show 2, 1 and 0, the third also closing the dialog, and the fourth posts Play. Given
    // 0, the first tick posts it.
    m_autoPlayLeft = seconds > 0 ? seconds : 0;
    m_face.ShowAutoPlayCountdown(m_autoPlayLeft);
    return true;
}

void CFrameController::CancelAutoPlay() {
    // With nothing pending this does nothing, so Close() can call it unconditionally.
    if (m_autoPlayLeft < 0) return;
    m_window.KillTimer(kAutoPlayTimer);
    m_autoPlayLeft = -1;
    m_face.ShowAutoPlayCountdown(-1);
}

void CFrameController::OnAutoPlayTick() {
    // A tick handled after a cancel finds -1 and must not start playing.
    if (m_autoPlayLeft < 0) return;
    if (m_autoPlayLeft > 0) {
        --m_autoPlayLeft;
        m_face.ShowAutoPlayCountdown(m_autoPlayLeft);
        if (m_autoPlayLeft == 0) m_face.ShowAutoPlayCountdown(-1);  // the dialog closes; one more second
        return;
    }
    m_window.KillTimer(kAutoPlayTimer);
    m_autoPlayLeft = -1;
    // Posted rather than called, so Play arrives as a menu command and reaches the command hook
    // through OnCommand().
    m_window.Post(orbitrax::CommandMessage(orbitrax::kCmdPlay));
}

void CFrameController::Close() {
    if (m_closed) return;
    // Set before the hook runs, so a second close, even one made from inside the hook, returns at
    // once.
    m_closed = true;
    CancelAutoPlay();
    // Both bars are read before the closing hook, which can then already use the noted values.
    m_toolbarAtClose = m_face.ToolbarVisible();
    m_statusBarAtClose = m_face.StatusBarVisible();
    if (m_hooks.closing) m_hooks.closing();
    m_window.Quit(0);
}
