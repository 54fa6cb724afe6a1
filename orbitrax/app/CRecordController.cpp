#include "orbitrax/app/CRecordController.h"

#include <chrono>
#include <cstdio>

#include "orbitrax/app/CFrameController.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/CPlayController.h"
#include "orbitrax/app/ResultTexts.h"
#include "orbitrax/engine/RecordCapture.h"
#include "platform/Trace.h"

namespace {
constexpr double kNoRateShownFrom = 300e6;  // bit/s: no rate text from here up
}  // namespace

CRecordController::CRecordController(CInstrument& instrument, UserInterface& ui, CFrameFace& face,
                                     platform::MessageQueue& window, CFrameController& frame, Hooks hooks)
    : m_instrument(instrument), m_ui(ui), m_face(face), m_window(window), m_frame(frame), m_hooks(std::move(hooks)) {}

bool CRecordController::Handle(const platform::Message& message, intptr_t& result) {
    result = 0;
    const bool record = m_instrument.SystemMode() == SystemMode::Record;
    if (message.msg == platform::WM_COMMAND) {
        switch (message.wParam) {
            case orbitrax::kCmdRecordMode:
                result = EnterRecordMode();
                return true;
            case orbitrax::kCmdPlayMode:
                if (!record) return false;  // already in Play mode: the play side's own
                result = EnterPlayMode();
                return true;
            case orbitrax::kCmdRecord:
                OnRecordKey();
                return true;
            case orbitrax::kCmdStop:
                if (!record) return false;
                StopCapture();
                return true;
            default:
                return false;
        }
    }
    if (message.msg == platform::WM_TIMER && message.wParam == kStatusTimer) {
        OnStatusTimer();
        return true;
    }
    const orbitrax::RemoteRun run = orbitrax::RemoteRunMessage::From(message).run;
    if (message.msg == orbitrax::WM_REMOTE_RUN &&
        (run == orbitrax::RemoteRun::StartCapture || run == orbitrax::RemoteRun::StopCapture)) {
        if (run == orbitrax::RemoteRun::StartCapture) {
            result = StartCapture(true);
        } else {
            StopCapture();
        }
        return true;
    }
    return false;
}

int CRecordController::EnterRecordMode() {
    // Loop-record mode is left through its own switch, which brings Record mode back itself.
    if (m_instrument.IsFileListMode()) return kWrongMode;
    // A preset load stores the mode first and then asks for the switch: the frame's mode decides.
    if (m_instrument.SystemMode() == SystemMode::Record && m_instrument.IsRunThreadRunning()) return 0;
    m_ui.SetWaitCursor(true);
    if (m_instrument.RunState() == RunState::Playing && m_hooks.stopPlayback) m_hooks.stopPlayback();
    const int rc = m_instrument.RecordRun().StartMonitor();
    if (rc < 0) {
        m_instrument.SetSystemMode(SystemMode::Play);
        m_ui.SetWaitCursor(false);
        ShowError(EngineResultMessage(rc, false, kStartError));
        return rc;
    }
    m_instrument.SetSystemMode(SystemMode::Record);
    m_face.ShowModeMenu(SystemMode::Record);
    m_noSignal = false;
    m_instrument.SetRecordInputShown(false, 0);
    m_rateText.clear();
    for (orbitrax::StatusPane pane : {orbitrax::kPaneStreamType, orbitrax::kPanePacketSize, orbitrax::kPaneClockSource,
                                      orbitrax::kPaneRate, orbitrax::kPaneRamBuffer})
        m_ui.RefreshStatusPane(pane);
    ShowInput();
    m_window.SetTimer(kStatusTimer, std::chrono::milliseconds(kStatusIntervalMs));
    m_ui.SetWaitCursor(false);
    return 0;
}

int CRecordController::EnterPlayMode() {
    if (m_instrument.IsRecording()) StopCapture();
    m_ui.SetWaitCursor(true);
    m_window.KillTimer(kStatusTimer);
    m_instrument.RecordRun().StopMonitor();
    // A probe connection only listens: it does not outlive Record mode.
    if (m_instrument.OptionBoard() == orbitrax::OptionBoard::Ieee1394) m_instrument.Ieee1394().EnterPlayMode();
    m_instrument.SetSystemMode(SystemMode::Play);
    m_face.ShowModeMenu(SystemMode::Play);
    m_noSignal = false;
    m_rateText.clear();
    for (orbitrax::StatusPane pane : {orbitrax::kPaneStreamType, orbitrax::kPanePacketSize, orbitrax::kPaneClockSource,
                                      orbitrax::kPaneRate, orbitrax::kPaneRamBuffer})
        m_ui.RefreshStatusPane(pane);
    if (m_hooks.reopenDataFile) m_hooks.reopenDataFile();
    m_ui.SetWaitCursor(false);
    return 0;
}

void CRecordController::OnRecordKey() {
    if (m_instrument.SystemMode() != SystemMode::Record) {
        if (m_instrument.RunState() == RunState::Playing) {
            m_ui.Beep(BeepKind::Error);
        } else {
            m_window.Post(orbitrax::CommandMessage(orbitrax::kCmdRecordMode));
        }
        return;
    }
    const uint64_t up = m_hooks.uptimeSeconds ? m_hooks.uptimeSeconds() : 1000;
    if (up <= 100) {
        char text[sizeof kWaitForWindows + 24];
        std::snprintf(text, sizeof text, kWaitForWindows, static_cast<unsigned long>(100 - up));
        m_ui.ShowMessage(MessageKind::Information, text);
        return;
    }
    if (m_instrument.IsRecording()) {
        // The second press is the trigger; a capture that does not wait for one beeps.
        if (!m_instrument.RecordRun().Trigger()) m_ui.Beep(BeepKind::Error);
        return;
    }
    StartCapture(false);
}

int CRecordController::StartCapture(bool remote) {
    m_remote = remote;
    if (m_instrument.SystemMode() != SystemMode::Record) return -1;
    if (m_instrument.IsRecording()) {
        m_ui.Beep(BeepKind::Error);
        return -1;
    }
    const InstrumentSettings& s = m_instrument.Settings();
    const uint64_t rate = m_instrument.Engine().MeasuredInputRate();
    if (!remote) {
        // The key needs an input and a target: a size, or a time that makes one at the measured rate.
        if (rate == 0) return -1;
        if (!s.m_targetBySize && s.m_recordSeconds > 0) {
            const int mb = CRecordRun::SizeFromTime(rate, s.m_recordSeconds);
            if (mb <= 0) return -1;
            m_instrument.SetRecordSizeMB(mb);
        } else if (s.m_recordSizeMB <= 0) {
            return -1;
        }
    } else if (s.m_recordSizeMB <= 0) {
        // A target given as a time before the input had a rate: its size is made now.
        const int mb = CRecordRun::SizeFromTime(rate, s.m_recordSeconds);
        if (mb <= 0) {
            ShowError(kStartError);
            return -1;
        }
        m_instrument.SetRecordSizeMB(mb);
    }
    m_window.KillTimer(kStatusTimer);
    m_ui.SetWaitCursor(true);
    const int rc = m_instrument.RecordRun().StartRecord();
    m_ui.SetWaitCursor(false);
    if (rc < 0) {
        m_window.SetTimer(kStatusTimer, std::chrono::milliseconds(kStatusIntervalMs));
        if (remote) ShowError(EngineResultMessage(rc, true, kStartError));
        return rc;
    }
    m_frame.SetLamp(orbitrax::Lamp::Record, orbitrax::LampState::Lit);
    m_status = RunStatus{};
    m_status.visible = true;
    m_status.record = true;
    m_status.ram = s.m_ramSource;
    m_status.units = static_cast<uint64_t>(s.m_recordSizeMB);
    Publish();
    return 0;
}

void CRecordController::StopCapture() {
    if (!m_instrument.IsRecording()) return;
    m_instrument.RecordRun().StopRecord();
    EndCaptureDisplay();
}

void CRecordController::EndCaptureDisplay() {
    m_frame.SetLamp(orbitrax::Lamp::Record, orbitrax::LampState::Dark);
    m_status.visible = false;
    Publish();
    if (m_instrument.SystemMode() == SystemMode::Record)
        m_window.SetTimer(kStatusTimer, std::chrono::milliseconds(kStatusIntervalMs));
}

void CRecordController::ShowError(const std::string& text) {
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

void CRecordController::OnEngineEvent(orbitrax::EngineEventMessage event) {
    using orbitrax::EngineEvent;
    switch (event.event) {
        case EngineEvent::RecordFifoFull:
            // The data before the overflow are written; a monitor alone loses nothing anyone asked for.
            if (!m_instrument.IsRecording()) {
                platform::Trace("record FIFO overflow while monitoring");
                return;
            }
            StopCapture();
            ShowError(kInputBufferFull);
            return;
        case EngineEvent::NoSignal:
            if (m_instrument.IsRecording()) ShowError(kNoSignal);
            return;
        case EngineEvent::CaptureEnded:
            if (m_instrument.IsRecording()) {
                m_instrument.RecordRun().StopRecord();
                EndCaptureDisplay();
            }
            return;
        case EngineEvent::RunEnded:
            if (event.value < 0) ShowError(EngineResultMessage(static_cast<int>(event.value), m_remote));
            m_instrument.RecordRun().StopRecord();
            EndCaptureDisplay();
            return;
        case EngineEvent::CaptureWritten:
            m_status.percent = 100;
            m_status.percentText = "100%";
            Publish();
            return;
        case EngineEvent::ExternalStartStop:
            if (m_instrument.IsRecording()) {
                m_instrument.RecordRun().Trigger();
            } else {
                StartCapture(false);
            }
            return;
        case EngineEvent::Phase:
            if (event.value == orbitrax::kPhaseWaitTrigger) m_frame.SetLamp(orbitrax::Lamp::Record, orbitrax::LampState::Blinking);
            if (event.value == orbitrax::kPhaseTriggered) m_frame.SetLamp(orbitrax::Lamp::Record, orbitrax::LampState::Lit);
            m_status.firstIcon = static_cast<int>(event.value) - orbitrax::kPhaseRecordDisk;
            Publish();
            return;
        default:
            platform::Trace("record side: engine event %lu (%ld)", static_cast<unsigned long>(event.event),
                            static_cast<long>(event.value));
            return;
    }
}

void CRecordController::OnStatusTimer() {
    // The monitor has been stopped by a switch to loop-record mode.
    if (m_instrument.SystemMode() != SystemMode::Record) {
        m_window.KillTimer(kStatusTimer);
        return;
    }
    InstrumentEngine& engine = m_instrument.Engine();
    const uint64_t rate = engine.MeasuredInputRate();
    char text[48] = "";
    if (rate < kNoRateShownFrom) std::snprintf(text, sizeof text, "%.5fMbps", static_cast<double>(rate) / 1e6);
    m_rateText = text;
    const std::string port = engine.InputPortStatus();
    if (!port.empty()) m_rateText += (m_rateText.empty() ? "" : " ") + port;
    const bool noSignal = rate == 0;
    uint32_t packetSize = 0;
    if (noSignal) {
        engine.RestartInputDetection();
    } else {
        const orbitrax::InputFacts facts = engine.InputFacts();
        if (facts.synced) m_instrument.SetRecordStreamType(facts.type);
        if (facts.synced) packetSize = facts.packetSize;
    }
    m_instrument.SetRecordInputShown(noSignal, packetSize);
    if (noSignal != m_noSignal) platform::Trace("record input: %s", noSignal ? kNoSignalItem : "signal");
    m_noSignal = noSignal;
    for (orbitrax::StatusPane pane :
         {orbitrax::kPaneStreamType, orbitrax::kPanePacketSize, orbitrax::kPaneClockSource, orbitrax::kPaneRate})
        m_ui.RefreshStatusPane(pane);
    ShowInput();
}

void CRecordController::ShowInput() {
    namespace an = orbitrax::analysis;
    if (m_noSignal) {
        an::StreamDescription d;
        d.rootText = kNoSignalItem;
        m_face.ShowInputDescription(d);
        return;
    }
    const InstrumentEngine& engine = m_instrument.Engine();
    const orbitrax::InputFacts facts = engine.InputFacts();
    // Until the monitor has found the input again, its tables and TMCC are those of what came before.
    const orbitrax::InputTables tables = facts.synced ? engine.InputTables() : orbitrax::InputTables{};
    const ts::StreamType type = facts.synced ? facts.type : m_instrument.RecordStreamType();
    m_face.ShowInputDescription(
        an::DescribeInput(type, {tables.entries, tables.programs, tables.transportStreamId},
                          facts.synced ? facts.tmcc : an::TmccSummary{}, m_instrument.Settings().m_numeric));
}
