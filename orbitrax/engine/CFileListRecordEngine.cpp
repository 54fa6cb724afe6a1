#include "orbitrax/engine/CFileListRecordEngine.h"

#include <chrono>

#include "orbitrax/engine/CRecordSource.h"

namespace orbitrax {

CFileListRecordEngine::CFileListRecordEngine(CRecordSource& source, CaptureSinks sinks)
    : m_source(source), m_sinks(std::move(sinks)) {}

CFileListRecordEngine::~CFileListRecordEngine() {
    Stop(1);
    if (m_thread.joinable()) m_thread.join();  // the window's loop has ended: its sends fail at once
}

int CFileListRecordEngine::Start(FileListRecordSettings settings) {
    std::lock_guard<std::mutex> g(m_startStop);
    if (m_thread.joinable()) {
        if (!m_exited->load()) return -1;
        m_thread.join();
    }
    m_settings = std::move(settings);
    m_control.runState = 1;
    m_control.passes = 0;
    m_control.written = 0;
    m_control.entry = m_settings.start.entry;
    m_control.offset = m_settings.start.offset;
    m_lastResult = 0;
    m_finished->store(false);
    m_exited->store(false);
    m_thread = std::thread([this, finished = m_finished, exited = m_exited] {
        const int rc = RunFileListRecord(m_source, m_settings, m_control, m_sinks);
        m_lastResult = rc;
        finished->store(true);
        // Sent last: the window's reaction stops the run, which must find the thread done.
        if (rc != kCaptureOk && m_sinks.send) m_sinks.send({EngineEvent::RunEnded, rc});
        exited->store(true);
    });
    return 0;
}

void CFileListRecordEngine::Stop(int pollMs) {
    std::lock_guard<std::mutex> g(m_startStop);
    m_control.runState = 0;
    // The thread may wait in the source for input that does not come: stopping the source ends the wait.
    while (!m_finished->load()) {
        m_source.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    if (m_thread.joinable() && m_exited->load()) m_thread.join();
}

}  // namespace orbitrax
