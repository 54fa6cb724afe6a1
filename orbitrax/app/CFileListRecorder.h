#pragma once
// The file-list (loop-record) object: the list of files that the remote side gives for unattended
// recording or playing, where a record and a play start in it, where a running one is, and the log of
// remote errors. Not stored in presets.
//
// Each entry is a file name (as the remote side resolved it) with a size in MiB: the part of the file
// that is used. A start is an entry and a position in MiB inside that file. The runs themselves belong to
// the engine (its file-list record thread, and the play engine for file-list play); this object builds
// what they start with and reads back where they are.

#include <cstdint>
#include <string>
#include <vector>

#include "orbitrax/engine/FileList.h"

class CInstrument;

class CFileListRecorder {
public:
    struct Entry {
        std::string path;
        uint64_t size = 0;  // MiB
    };
    // Where a run starts or is: an entry and a position in MiB inside its file.
    struct Position {
        uint32_t entry = 0;
        uint64_t mb = 0;
        bool operator==(const Position&) const = default;
    };

    static constexpr size_t kMaxEntries = 16;
    static constexpr uint64_t kMiB = 1048576;

    explicit CFileListRecorder(CInstrument& instrument) : m_instrument(&instrument) {}

    // Off, both starts at the first entry, the log "e:\Orbitrax.log" with logging on, no files.
    void ResetToDefaults();

    // Loop-record mode is on (the instrument's system mode follows it).
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }

    const std::vector<Entry>& Files() const { return m_files; }
    // A new list: both starts go back to the first entry. -1 with more than kMaxEntries entries.
    int SetFiles(std::vector<Entry> files);
    void AddFile(Entry entry) { m_files.push_back(std::move(entry)); }
    // The list is set and every entry has a name and a size.
    bool Ready() const;

    // A start inside the list: -1 when the entry does not exist or the position lies beyond its size.
    int SeekPlay(Position start) { return Seek(start, m_playStart); }
    int SeekRecord(Position start) { return Seek(start, m_recordStart); }
    Position PlayStart() const { return m_playStart; }
    Position RecordStart() const { return m_recordStart; }
    // Where the running file-list play or record is (in whole MiB of its file), else its start.
    Position PlayPosition() const;
    Position RecordPosition() const;

    // What the engine starts with: host paths, sizes in bytes, the start in bytes.
    std::vector<orbitrax::FileListEntry> EngineFiles() const;
    orbitrax::FileListPosition EngineStart(Position start) const;

    const std::string& LogPath() const { return m_logPath; }
    void SetLogPath(const std::string& path) { m_logPath = path; }
    bool Logging() const { return m_logging; }

    CInstrument& Instrument() const { return *m_instrument; }

private:
    int Seek(Position start, Position& into) const;

    CInstrument* m_instrument;
    bool m_enabled = false;
    Position m_playStart;
    Position m_recordStart;
    std::string m_logPath = "e:\\Orbitrax.log";
    bool m_logging = true;
    std::vector<Entry> m_files;
};
