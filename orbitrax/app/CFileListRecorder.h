#pragma once
// The file-list (loop-record) object: the list of files that the remote side gives for unattended
// recording or playing, with its counters and log. Not stored in presets.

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

    void ResetToDefaults();

    int m_enabled = 0;
    uint32_t m_counters[4] = {0, 0, 0, 0};
    std::string m_logPath = "e:\\Orbitrax.log";
    bool m_logging = true;
    std::vector<Entry> m_files;

    CInstrument& Instrument() const { return *m_instrument; }
    void Rebind(CInstrument& instrument) { m_instrument = &instrument; }

private:
    CInstrument* m_instrument;
};
