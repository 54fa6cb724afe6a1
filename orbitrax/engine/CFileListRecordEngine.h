#pragma once
// The file-list record thread: one file-list record run (FileListRecord.h) on a thread of its own, beside
// no input monitor (both would read the record pump). It reports to the main window as the record
// thread does: code 5 when the list starts again, code 4 (sent) with the code of a failure.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "orbitrax/engine/FileListRecord.h"

namespace orbitrax {

class CRecordSource;

class CFileListRecordEngine {
public:
    CFileListRecordEngine(CRecordSource& source, CaptureSinks sinks);
    ~CFileListRecordEngine();  // stops the run
    CFileListRecordEngine(const CFileListRecordEngine&) = delete;
    CFileListRecordEngine& operator=(const CFileListRecordEngine&) = delete;

    // Starts the thread; -1 while a run goes on (or its thread is still inside its end message).
    int Start(FileListRecordSettings settings);
    // Ends the run (what was taken is written) and waits for it. Safe from the handler of the thread's
    // own code-4 message, and from more than one thread (the hardware event monitor stops a run too).
    void Stop(int pollMs = 10);
    bool Running() const { return !m_finished->load(); }
    FileListPosition Position() const { return {m_control.entry.load(), m_control.offset.load()}; }
    const FileListControl& Control() const { return m_control; }
    int LastResult() const { return m_lastResult.load(); }

private:
    CRecordSource& m_source;
    CaptureSinks m_sinks;
    FileListRecordSettings m_settings;
    FileListControl m_control;
    std::shared_ptr<std::atomic<bool>> m_finished = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> m_exited = std::make_shared<std::atomic<bool>>(true);
    std::atomic<int> m_lastResult{0};
    std::mutex m_startStop;
    std::thread m_thread;
};

}  // namespace orbitrax
