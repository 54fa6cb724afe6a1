/*
 * Runs playback from the keys, the remote side, the timer and the engine's events, and mirrors it
 * in the lamp and the run-status bar. Play key and remote start meet in StartPlayback; the stops,
 * whether asked for or caused by an event, meet in StopPlayback, so lamp, timer and bar change
 * together. m_status is the one picture of the run: handlers edit it and then publish it. The
 * origin noted at the start decides where later errors of the run go.
 */
#include "orbitrax/app/CPlayController.h"

#include <chrono>
#include <cstdio>

#include "orbitrax/app/CFrameController.h"
#include "orbitrax/engine/WindowMessages.h"
#include "orbitrax/app/ResultTexts.h"
#include "orbitrax/engine/PlayResult.h"
#include "platform/Trace.h"

CPlayController::CPlayController(CInstrument& instrument, UserInterface& ui, CFrameFace& face,
                                 platform::MessageQueue& window, CFrameController& frame, Hooks hooks)
    : m_instrument(instrument), m_ui(ui), m_face(face), m_window(window), m_frame(frame), m_hooks(std::move(hooks)) {}

// The result stays 0 except for a remote start, which hands back StartPlayback's code. The Stop
// key in Record mode is not taken here, so the caller sees false and can offer it elsewhere.
bool CPlayController::Handle(const platform::Message& message, intptr_t& result) {
    result = 0;
    if (message.msg == platform::WM_COMMAND && message.wParam == orbitrax::kCmdPlay) {
        OnPlayKey();
        return true;
    }
    if (message.msg == platform::WM_COMMAND && message.wParam == orbitrax::kCmdStop && !m_instrument.IsRecordMode()) {
        OnStopKey();
        return true;
    }
    if (message.msg == platform::WM_TIMER && message.wParam == kRunStatusTimer) {
        OnTick();
        return true;
    }
    const orbitrax::RemoteRun run = orbitrax::RemoteRunMessage::From(message).run;
    if (message.msg == orbitrax::WM_REMOTE_RUN &&
        (run == orbitrax::RemoteRun::StartPlay || run == orbitrax::RemoteRun::StopPlay)) {
        if (run == orbitrax::RemoteRun::StartPlay) {
            result = StartPlayback(true);
        } else {
            StopPlayback();
        }
        return true;
    }
    return false;
}

// One key, three meanings: in Record mode it asks for Play mode (or beeps during a recording),
// during a playback it pauses or resumes, and otherwise it starts one.
void CPlayController::OnPlayKey() {
    if (m_instrument.IsRecordMode()) {
        if (m_instrument.IsRecording()) {
            m_ui.Beep(BeepKind::Error);
        } else {
            // Posted rather than carried out here, so the mode change runs from the queue after
            // this handler has returned. This key press itself starts no playback.
            m_window.Post(orbitrax::CommandMessage(orbitrax::kCmdPlayMode));
        }
        return;
    }
    if (m_instrument.RunState() == RunState::Playing) {
        const bool paused = m_instrument.PausePlay();
        m_frame.SetLamp(orbitrax::Lamp::Play, paused ? orbitrax::LampState::Blinking : orbitrax::LampState::Lit);
        m_status.paused = paused;
        if (paused) {
            // The pause icons cover those of the phase, but m_phase goes on following the engine's
            // phase events, so that resuming can restore the icons that are right by then.
            m_status.firstIcon = 1;
            m_status.secondIcon = RunStatus::kHidden;
        } else {
            SetPhaseIcons(m_phase);
        }
        Publish();
        return;
    }
    // Without the hook, 1000 passes the test and no wait is imposed. With 40 seconds of uptime the
    // box says 60 remaining; the test also keeps the unsigned subtraction from wrapping.
    const uint64_t up = m_hooks.uptimeSeconds ? m_hooks.uptimeSeconds() : 1000;
    if (up <= 100) {
        char text[sizeof kWaitForWindows + 24];
        std::snprintf(text, sizeof text, kWaitForWindows, static_cast<unsigned long>(100 - up));
        m_ui.ShowMessage(MessageKind::Information, text);
        return;
    }
    StartPlayback(false);
}

// The origin is stored before anything can fail, because ShowError relies on it even for a refused
// start. Lamp, status and timer are touched only once the instrument has accepted the start, so a
// refusal leaves the face as it was.
int CPlayController::StartPlayback(bool remote) {
    m_remote = remote;
    const PlayFileFacts facts = m_hooks.fileFacts ? m_hooks.fileFacts() : PlayFileFacts{};
    const int rc = m_instrument.StartPlay(facts);
    if (rc < 0) {
        if (rc == kNoDataFile) {
            ShowError(kSelectFile);
        } else if (rc == kRamBufferTooSmall) {
            ShowError(kTooLargeForRam);
        } else {
            ShowError(EngineResultMessage(rc, remote, kStartError));
        }
        return rc;
    }
    m_frame.SetLamp(orbitrax::Lamp::Play, orbitrax::LampState::Lit);
    // Read after the start has succeeded, since the start works out the count. It is the divisor
    // of the percentage in OnTick.
    m_total = m_instrument.PlayCount();
    m_status = RunStatus{};
    m_status.visible = true;
    m_status.ram = m_instrument.Settings().m_ramSource != 0;
    m_status.units = m_total;
    m_elapsed = 0;
    m_phase = m_status.ram ? orbitrax::kPhaseRam : orbitrax::kPhaseDisk;
    m_emptyShown = false;
    Publish();
    m_window.SetTimer(kRunStatusTimer, std::chrono::milliseconds(1000));
    return 0;
}

void CPlayController::OnStopKey() { StopPlayback(); }

// Does not ask whether a playback is running, so it also serves as the clean-up after a run that
// ended by itself. Only the visible flag is cleared; the other status values stay until the next
// start resets them.
void CPlayController::StopPlayback() {
    m_instrument.StopPlay();
    m_frame.SetLamp(orbitrax::Lamp::Play, orbitrax::LampState::Dark);
    m_window.KillTimer(kRunStatusTimer);
    m_status.visible = false;
    Publish();
}

// A remotely started run never opens a box: without a remote hook its text goes to the trace. The
// origin is that of the latest start, also for errors that arrive much later.
void CPlayController::ShowError(const std::string& text) {
    if (m_remote) {
        if (m_hooks.remoteError) {
            m_hooks.remoteError(text);
        } else {
            platform::Trace("remote run: %s", text.c_str());
        }
        return;
    }
    m_ui.ShowMessage(MessageKind::Error, text);
}

// Only fills in the icons; the caller publishes. Phases other than the two RAM copy phases show
// the first icon alone.
void CPlayController::SetPhaseIcons(int phase) {
    switch (phase) {
        case orbitrax::kPhaseRamCopyFirst:
            m_status.firstIcon = 1, m_status.secondIcon = 4;
            break;
        case orbitrax::kPhaseRamCopyWhilePlaying:
            m_status.firstIcon = 0, m_status.secondIcon = 4;
            break;
        default:
            m_status.firstIcon = 0, m_status.secondIcon = RunStatus::kHidden;
            break;
    }
}

void CPlayController::OnEngineEvent(orbitrax::EngineEventMessage event) {
    const intptr_t value = event.value;
    // Loop-record mode keeps the stored mode flag as it was; its file-list play is a playback.
    if (m_instrument.IsRecordMode() && !m_instrument.IsFileListMode()) return;
    switch (event.event) {
        case orbitrax::EngineEvent::PlayFifoEmpty:
            // Not repeated while the box is up: the box keeps serving the queue.
            if (m_emptyShown || m_instrument.RunState() != RunState::Playing) return;
            // Set around the call because ShowError may not return until the box is closed, and
            // further empty events can arrive here meanwhile.
            m_emptyShown = true;
            ShowError(kOutputBufferEmpty);
            m_emptyShown = false;
            // The hardware event monitor has stopped a file-list play that ran empty.
            if (m_instrument.IsFileListMode()) StopPlayback();
            return;
        case orbitrax::EngineEvent::RunEnded:
            // The thread marks itself finished before it sends this: a playback still running is a newer
            // one, started while the old thread's message waited in the queue. It must not be stopped.
            if (m_instrument.Engine().PlaybackRunning()) return;
            // Only a negative value is an error; zero or more ends without a message. The stop
            // follows in both cases, to clear lamp, timer and bar.
            if (value < 0) ShowError(EngineResultMessage(static_cast<int>(value), m_remote));
            StopPlayback();
            return;
        case orbitrax::EngineEvent::NewPass:
            m_status.passes = static_cast<uint64_t>(value);
            // Reset at once instead of at the next tick, so the bar does not show the old pass's
            // percentage beside the new pass number. The text has the same width as the one OnTick
            // formats.
            m_status.percent = 0;
            m_status.percentText = " 0%";
            Publish();
            return;
        case orbitrax::EngineEvent::Phase:
            m_phase = static_cast<int>(value);
            m_status.ram = m_phase != orbitrax::kPhaseDisk;
            if (m_phase == orbitrax::kPhaseRam) m_status.percent = 0;
            // While paused, only m_phase is updated, so the pause icons stay up.
            if (!m_status.paused) SetPhaseIcons(m_phase);
            Publish();
            return;
        default:
            platform::Trace("engine event %lu (%ld) in Play mode", static_cast<unsigned long>(event.event),
                            static_cast<long>(value));
            return;
    }
}

void CPlayController::OnTick() {
    if (m_instrument.RunState() != RunState::Playing) return;
    ++m_elapsed;
    char text[32];
    // The time is a count of one-second ticks, not a clock reading: after 3725 ticks the text is
    // 01:02:05.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", m_elapsed / 3600, m_elapsed / 60 % 60, m_elapsed % 60);
    m_status.elapsedText = text;
    const uint64_t done = m_instrument.Engine().PlaybackPacketsInPass();
    // An empty total counts as done, which also avoids a division by zero, and a count past the
    // total is held at 100. For example, 500 of 2000 packets give 25.
    m_status.percent = m_total == 0 || done >= m_total ? 100 : static_cast<int>(done * 100 / m_total);
    std::snprintf(text, sizeof text, "%2lu%%", static_cast<unsigned long>(m_status.percent));
    m_status.percentText = text;
    Publish();
    if (m_instrument.Settings().m_update && m_instrument.Engine().ClockUnlocked()) {
        // Stopped before the message, which kills the timer: with the box up first, the next tick
        // could find the clock still unlocked and report it again.
        StopPlayback();
        ShowError(kPllUnlocked);
    }
}
