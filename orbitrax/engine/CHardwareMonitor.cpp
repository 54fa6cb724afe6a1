#include "orbitrax/engine/CHardwareMonitor.h"

#include <chrono>

#include "platform/ThreadName.h"

namespace orbitrax {

namespace {
const char* const kEventNames[4] = {"KivaExtTrigEvent", "KivaFullFIFOEvent", "KivaEmptyFIFOEvent",
                                    "KivaNoSignalEvent"};
}

CHardwareMonitor::CHardwareMonitor(CCardLibrary& card, CHardwareMonitorHost& host, MonitorTimings timings)
    : m_card(card), m_host(host), m_timings(std::move(timings)) {
    if (!m_timings.nowMs)
        m_timings.nowMs = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

CHardwareMonitor::~CHardwareMonitor() { Stop(); }

int CHardwareMonitor::Start() {
    if (m_thread.joinable())
        return -1;
    for (int i = 0; i < 4; ++i) {
        m_events[i] = platform::Event::Open(kEventNames[i]);
        if (!m_events[i])
            return -1;
    }
    // An unnamed event of our own, so that Stop need not wait out the time-out.
    m_wake = platform::Event::Create("", platform::Event::Reset::Auto, false);
    m_stop = false;
    m_thread = std::thread([this] {
        platform::SetCurrentThreadName("hw-monitor");
        Run();
    });
    return 0;
}

void CHardwareMonitor::Stop() {
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_wake->Set();
    m_thread.join();
}

void CHardwareMonitor::Run() {
    platform::Event* list[] = {m_events[0].get(), m_events[1].get(), m_events[2].get(), m_events[3].get(),
                               m_wake.get()};
    while (!m_stop) {
        int which = platform::Event::WaitAny(list, m_timings.waitMs);
        switch (which) {
        case 0:
            if (m_card.IsExternalTriggerArmed())
                m_host.PostEngineError({EngineEvent::ExternalStartStop, 0});
            break;
        case 1:
            if (m_host.CaptureRecording()) {
                m_host.PostEngineError({EngineEvent::RecordFifoFull, 0});
                m_host.StopCapture();
            } else {
                m_host.MarkCaptureStopped();
            }
            break;
        case 2:
            if (m_host.PlaybackRunning()) {
                int64_t now = m_timings.nowMs();
                if (!m_emptyReported || now - m_lastEmptyReport >= m_timings.emptyReportIntervalMs) {
                    m_host.PostEngineError({EngineEvent::PlayFifoEmpty, 0});
                    m_lastEmptyReport = now;
                    m_emptyReported = true;
                }
            } else if (m_host.FileListPlayRunning()) {
                m_host.PostEngineError({EngineEvent::PlayFifoEmpty, 0});
                m_host.StopFileListPlay();
            }
            break;
        default:
            break;  // no signal only wakes the thread; a time-out loops
        }
    }
}

}  // namespace orbitrax
