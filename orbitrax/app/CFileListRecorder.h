#pragma once
// The file-list (loop-record) object: the list of files that the remote side gives for unattended
// recording or playing, with its counters and log. Not stored in presets.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CInstrument;

class CFileListRecorder {
public:
    struct Entry {
        std::string path;
        uint64_t size = 0;
    };

    explicit CFileListRecorder(CInstrument& instrument) : m_instrument(&instrument) {}

    // Off, counters 0, the log "e:\Orbitrax.log" with logging on, no files.
    void ResetToDefaults();

    bool Enabled() const { return m_enabled; }
    const std::array<uint32_t, 4>& Counters() const { return m_counters; }
    const std::string& LogPath() const { return m_logPath; }
    bool Logging() const { return m_logging; }
    const std::vector<Entry>& Files() const { return m_files; }
    void AddFile(Entry entry) { m_files.push_back(std::move(entry)); }

    CInstrument& Instrument() const { return *m_instrument; }

private:
    CInstrument* m_instrument;
    bool m_enabled = false;
    std::array<uint32_t, 4> m_counters{};
    std::string m_logPath = "e:\\Orbitrax.log";
    bool m_logging = true;
    std::vector<Entry> m_files;
};
