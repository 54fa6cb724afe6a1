#pragma once
// The record engine: one record thread per stay in Record mode. It runs the input monitor and, when the
// main thread asks for a capture, the capture (disk or RAM), then goes back to monitoring. The main thread
// only writes the monitor state, the capture's run state and its trigger, and waits for the thread by
// polling; everything else happens on the record thread, which reports with engine events (code 4 with
// the result of a failed capture, sent).

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "orbitrax/engine/CInputMonitor.h"
#include "orbitrax/engine/RecordCapture.h"
#include "platform/MessageQueue.h"

namespace orbitrax {

class CRecordSource;

struct RecordEngineSinks {
    std::function<void(platform::Message)> post;
    std::function<void(platform::Message)> send;  // blocks until the main window has handled it
};

class CRecordEngine {
public:
    CRecordEngine(CRecordSource& source, RecordEngineSinks sinks);
    ~CRecordEngine();  // stops the thread
    CRecordEngine(const CRecordEngine&) = delete;
    CRecordEngine& operator=(const CRecordEngine&) = delete;

    // Starts the record thread with the monitor on `standard`; -1 when it already runs.
    int Start(ts::StreamType standard);
    // Monitor state stop, a capture stopped, the source stopped; waits (polling every pollMs) for the
    // thread. 0.
    int Stop(int pollMs = 200);
    bool Running() const { return m_thread.joinable() && !m_finished.load() && m_state.load() != kMonitorStop; }

    // A new standard makes a running monitor synchronise again.
    void SetStandard(ts::StreamType standard);
    // Detect the input again (the status timer found no signal).
    void RestartDetection();

    // The next capture's parameters (main thread, before RequestCapture).
    void SetCapture(const CaptureSettings& settings);
    void RequestCapture();
    // The record thread has taken the request and runs the capture.
    bool Capturing() const { return m_capturing.load(); }
    // Captures the record thread has taken since it was made (a capture may end before anyone looks).
    uint64_t CapturesStarted() const { return m_captures.load(); }
    // Ends a running capture: the data so far are written out as the capture's rules say.
    void StopCapture();
    // True when the capture waited for its trigger and takes it.
    bool Trigger() { return m_control.Trigger(); }
    bool WaitingForTrigger() const { return m_control.waitingForTrigger.load(); }

    int MonitorState() const { return m_state.load(); }
    InputFacts Facts() const { return m_monitor.Facts(); }
    InputTables Tables() const { return m_monitor.Tables(); }
    const CaptureControl& Control() const { return m_control; }
    int LastResult() const { return m_lastResult.load(); }

private:
    void Run();
    void FinishCapture();
    void Send(const platform::Message& message);

    CRecordSource& m_source;
    RecordEngineSinks m_sinks;
    CaptureSinks m_captureSinks;
    std::atomic<int> m_state{kMonitorStop};
    CInputMonitor m_monitor;
    CaptureControl m_control;
    std::mutex m_settingsLock;
    CaptureSettings m_capture;
    std::atomic<ts::StreamType> m_standard{ts::StreamType::Mpeg2};
    std::atomic<bool> m_capturing{false};
    std::atomic<uint64_t> m_captures{0};
    std::atomic<bool> m_finished{true};
    std::atomic<bool> m_inSend{false};
    bool m_finishedCapture = true;  // record thread only
    std::atomic<int> m_lastResult{0};
    std::thread m_thread;
};

}  // namespace orbitrax
