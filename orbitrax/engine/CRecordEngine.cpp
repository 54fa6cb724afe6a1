#include "orbitrax/engine/CRecordEngine.h"

#include <chrono>

#include "orbitrax/engine/CRecordSource.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/ThreadName.h"

namespace orbitrax {

CRecordEngine::CRecordEngine(CRecordSource& source, RecordEngineSinks sinks)
    : m_source(source),
      m_sinks(std::move(sinks)),
      m_monitor(source, m_state, [this](platform::Message m) {
          if (m_sinks.post) m_sinks.post(m);
      }) {
    m_captureSinks.post = [this](EngineEventMessage e) {
        if (m_sinks.post) m_sinks.post(e.ToMessage());
    };
    m_captureSinks.send = [this](EngineEventMessage e) {
        if (e.event == EngineEvent::CaptureEnded) FinishCapture();
        Send(e.ToMessage());
    };
}

CRecordEngine::~CRecordEngine() {
    Stop(1);
    if (m_thread.joinable()) m_thread.join();  // the window's loop has ended: its sends fail at once
}

int CRecordEngine::Start(ts::StreamType standard) {
    if (m_thread.joinable() && m_finished.load()) m_thread.join();
    if (m_thread.joinable()) return -1;  // still running, or still inside its last message
    m_standard = standard;
    m_state = kMonitorRunning;
    m_finished = false;
    m_thread = std::thread([this] {
        platform::SetCurrentThreadName("record");
        Run();
    });
    return 0;
}

int CRecordEngine::Stop(int pollMs) {
    m_state = kMonitorStop;
    m_control.runState = 0;
    // The thread may wait in the source for input that does not come: stopping the source ends the wait.
    // A thread inside a message to the main window (which may be the caller) is left to finish on its own
    // once the window has taken the message; it is joined at the next start or at the end.
    while (!m_finished.load() && !m_inSend.load()) {
        m_source.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    if (m_finished.load() && m_thread.joinable()) m_thread.join();
    m_source.Stop();
    return 0;
}

void CRecordEngine::SetStandard(ts::StreamType standard) {
    m_standard = standard;
    int running = kMonitorRunning;
    m_state.compare_exchange_strong(running, kMonitorResync);
}

void CRecordEngine::RestartDetection() {
    int running = kMonitorRunning;
    m_state.compare_exchange_strong(running, kMonitorRestart);
}

void CRecordEngine::SetCapture(const CaptureSettings& settings) {
    std::lock_guard<std::mutex> g(m_settingsLock);
    m_capture = settings;
}

void CRecordEngine::RequestCapture() {
    m_control.trigger = false;
    m_control.runState = 1;
    const int s = m_state.load();
    if (s != kMonitorStop) m_state = kMonitorCapture;
}

void CRecordEngine::StopCapture() {
    m_control.runState = 0;
    if (m_capturing.load()) m_source.Stop();
}

// The capture is over as far as the main thread is concerned before the window hears of it, so that a
// new request made while handling the message is not undone by the thread.
void CRecordEngine::FinishCapture() {
    if (m_finishedCapture) return;
    m_finishedCapture = true;
    m_control.runState = 0;
    m_control.waitingForTrigger = false;
    int capture = kMonitorCapture;
    m_state.compare_exchange_strong(capture, kMonitorRunning);
    m_capturing = false;
}

void CRecordEngine::Send(const platform::Message& message) {
    if (!m_sinks.send) return;
    m_inSend = true;
    m_sinks.send(message);
    m_inSend = false;
}

void CRecordEngine::Run() {
    while (m_state.load() != kMonitorStop) {
        int restart = kMonitorRestart;
        m_state.compare_exchange_strong(restart, kMonitorRunning);
        const int state = m_monitor.Run(m_standard.load());
        if (state == kMonitorCapture) {
            CaptureSettings settings;
            {
                std::lock_guard<std::mutex> g(m_settingsLock);
                settings = m_capture;
                const InputFacts facts = m_monitor.Facts();
                if (facts.synced) settings.packetSize = facts.packetSize;
                // An S-TMCC capture begins on a super-frame boundary.
                const bool stmcc = facts.synced && facts.type == ts::StreamType::STmcc;
                settings.superFrameUnits = stmcc ? 8 * facts.stmccPeriod : 0;
            }
            m_source.Stop();  // the capture starts the pump afresh
            m_control.taken = m_control.triggerPosition = m_control.targetBytes = 0;
            m_control.waitingForTrigger = false;
            m_capturing = true;
            ++m_captures;
            m_finishedCapture = false;
            const int rc = m_control.runState.load() == 0 ? kCaptureOk
                           : settings.ram                 ? RunRamCapture(m_source, settings, m_control, m_captureSinks)
                                                          : RunDiskCapture(m_source, settings, m_control, m_captureSinks);
            m_lastResult = rc;
            FinishCapture();
            if (rc != kCaptureOk) Send(EngineEventMessage{EngineEvent::RunEnded, rc}.ToMessage());
        } else if (state == kMonitorRunning) {
            // The source ended without being asked to (a pump that failed): do not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_source.Stop();
    }
    m_finished = true;
}

}  // namespace orbitrax
