#pragma once
// The hardware event monitor: a thread that waits on the main board's four named events (external
// trigger, record FIFO full, play FIFO empty, no signal, in that order) with a 1000 ms time-out, so that
// it loops for ever, and turns them into engine-error messages for the main window. The main window and
// the engines are reached through CHardwareMonitorHost, so the monitor knows nothing of either.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/engine/WindowMessages.h"

namespace orbitrax {

class CHardwareMonitorHost {
public:
    virtual ~CHardwareMonitorHost() = default;
    // Posts WM_ENGINE_ERROR (RecordFifoFull, PlayFifoEmpty or ExternalStartStop) to the main window.
    virtual void PostEngineError(EngineEventMessage event) = 0;
    virtual bool CaptureRecording() = 0;  // a capture is in its recording state
    virtual void StopCapture() = 0;
    virtual void MarkCaptureStopped() = 0;
    virtual bool PlaybackRunning() = 0;
    virtual bool FileListPlayRunning() = 0;
    virtual void StopFileListPlay() = 0;
};

struct MonitorTimings {
    int waitMs = 1000;                    // the wait's time-out
    int64_t emptyReportIntervalMs = 60000;  // at most one play-FIFO-empty message per this time
    std::function<int64_t()> nowMs;       // monotonic milliseconds; default the steady clock
};

class CHardwareMonitor {
public:
    CHardwareMonitor(CCardLibrary& card, CHardwareMonitorHost& host, MonitorTimings timings = {});
    ~CHardwareMonitor();  // stops the thread
    CHardwareMonitor(const CHardwareMonitor&) = delete;
    CHardwareMonitor& operator=(const CHardwareMonitor&) = delete;

    // The card must be open (its events exist). -1 when they do not, or the monitor already runs.
    int Start();
    void Stop();

private:
    void Run();

    CCardLibrary& m_card;
    CHardwareMonitorHost& m_host;
    MonitorTimings m_timings;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::shared_ptr<platform::Event> m_events[4];
    std::shared_ptr<platform::Event> m_wake;
    int64_t m_lastEmptyReport = 0;
    bool m_emptyReported = false;
};

}  // namespace orbitrax
