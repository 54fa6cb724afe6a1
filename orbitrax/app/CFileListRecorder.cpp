/*
 * Keeps the file list and its two starts in MiB and turns them into the host paths and byte counts
 * the engine takes; the position of a run comes back the other way. A start is checked against the
 * list held at that moment, so the list has to be set first: a new one puts both starts back to
 * zero.
 */
#include "orbitrax/app/CFileListRecorder.h"

#include "orbitrax/app/CInstrument.h"
#include "platform/DriveMap.h"

void CFileListRecorder::ResetToDefaults() {
    m_enabled = false;
    m_playStart = {};
    m_recordStart = {};
    m_logPath = "e:\\Orbitrax.log";
    m_logging = true;
    m_files.clear();
}

int CFileListRecorder::SetFiles(std::vector<Entry> files) {
    if (files.size() > kMaxEntries) return -1;
    m_files = std::move(files);
    m_playStart = {};
    m_recordStart = {};
    return 0;
}

bool CFileListRecorder::Ready() const {
    if (m_files.empty()) return false;
    for (const Entry& e : m_files)
        if (e.path.empty() || e.size == 0) return false;
    return true;
}

int CFileListRecorder::Seek(Position start, Position& into) const {
    // The entry test comes first because it guards the index. A position equal to the size passes:
    // in a 100 MiB entry 100 is accepted, while 101 gives -1 and leaves `into` as it was.
    if (start.entry >= m_files.size() || start.mb > m_files[start.entry].size) return -1;
    into = start;
    return 0;
}

namespace {

CFileListRecorder::Position InMiB(orbitrax::FileListPosition at) {
    // Rounds down to whole MiB: byte offset 3670016 (3.5 MiB) reads as 3.
    return {at.entry, at.offset / CFileListRecorder::kMiB};
}

}  // namespace

CFileListRecorder::Position CFileListRecorder::PlayPosition() const {
    const InstrumentEngine& engine = m_instrument->Engine();
    return engine.FileListPlayRunning() ? InMiB(engine.FileListPlayPosition()) : m_playStart;
}

CFileListRecorder::Position CFileListRecorder::RecordPosition() const {
    const InstrumentEngine& engine = m_instrument->Engine();
    return engine.FileListRecordRunning() ? InMiB(engine.FileListRecordPosition()) : m_recordStart;
}

std::vector<orbitrax::FileListEntry> CFileListRecorder::EngineFiles() const {
    std::vector<orbitrax::FileListEntry> files;
    for (const Entry& e : m_files) files.push_back({platform::Drives().ToHost(e.path), e.size * kMiB});
    return files;
}

orbitrax::FileListPosition CFileListRecorder::EngineStart(Position start) const {
    return {start.entry, start.mb * kMiB};
}
