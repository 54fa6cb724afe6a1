#pragma once
// The document: the preset file the instrument's state is saved to, and the opened data file with its
// analysis. Opening a data file analyses it, takes its packet size, rate, type and extent into the
// instrument, and keeps the stream description that the tree view shows.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "orbitrax/analysis/PcrPidTable.h"
#include "orbitrax/analysis/StreamDescription.h"

class CInstrument;

// Result codes of the document beside those of the analysis and the preset file.
enum KivaDocResult : int {
    kDocOk = 0,
    kDocNoFile = -1,          // empty path, or the file does not exist
    kDocFileTooSmall = -32757,  // opened and described, but too small to play
};

class CKivaDoc {
public:
    static constexpr int64_t kMinPlayableBytes = 104000;
    static constexpr uint32_t kSuperFrameBytes = 78336;
    static constexpr int kRecordNameLimit = 5000;

    explicit CKivaDoc(CInstrument& instrument, std::string startFolder = {});

    // The file-system questions of the document, settable for tests (default: the host file system
    // through the drive map, and the local date).
    void SetFileExists(std::function<bool(const std::string&)> exists) { m_exists = std::move(exists); }
    void SetToday(std::function<std::tm()> today) { m_today = std::move(today); }
    void SetProgramTitle(std::string title) { m_programTitle = std::move(title); }
    // Called after every open, load or save, whatever its result: the views show the document again.
    void SetViewsChanged(std::function<void()> changed) { m_viewsChanged = std::move(changed); }

    // Analyses the data file and applies it: 0, kDocNoFile, kDocFileTooSmall, or the analysis's code. Only a
    // file that opened (0) is the instrument's data file afterwards; after any failure none is, so a Play
    // says "Please select a file." and sends nothing. The path stays the document's (a preset keeps it).
    int OpenDataFile(const std::string& path);
    // The framework's open: a name ending exactly in ".set" is a preset, anything else a data file.
    int OpenDocument(const std::string& path);
    // Saves the state as a preset; a preset never goes into the opened data file (kDocNoFile then).
    int SaveDocument(const std::string& path);
    // Saves the whole state to the start-up folder's "ZarCurrent.set".
    int CloseDocument();

    std::string NextRecordFileName();
    void SetRecordFile(const std::string& path);

    // ---- What the views read ----
    const std::string& DataPath() const { return m_dataPath; }
    const std::string& DocumentPath() const { return m_documentPath; }
    const std::string& WindowTitle() const { return m_windowTitle; }
    const std::string& RecordChoice() const { return m_recordChoice; }
    const std::string& RecordPath() const { return m_recordPath; }
    int64_t FileSize() const { return m_fileSize; }
    int64_t HeaderOffset() const { return m_headerOffset; }
    int PacketSize() const { return m_packetSize; }
    uint32_t DefaultRateNum() const { return m_defaultRateNum; }
    uint32_t DefaultRateDen() const { return m_defaultRateDen; }
    bool IsModified() const { return m_modified; }
    const orbitrax::analysis::StreamDescription& Description() const { return m_description; }
    const orbitrax::analysis::PcrPidTable& PcrPids() const { return m_pcrPids; }
    const orbitrax::analysis::AnalysisSummary& Summary() const { return m_summary; }
    const orbitrax::analysis::IsdbtInfo& Isdbt() const { return m_isdbt; }
    const orbitrax::analysis::TmccSummary& Tmcc() const { return m_tmcc; }

private:
    bool Exists(const std::string& path) const;
    void ApplyAnalysis(const orbitrax::analysis::CStreamAnalysis& a);

    CInstrument& m_inst;
    std::string m_startFolder;
    std::string m_programTitle = "Orbitrax";
    std::string m_documentPath;
    std::string m_windowTitle;
    std::string m_dataPath;
    std::string m_recordChoice;
    std::string m_recordPath;
    int64_t m_fileSize = 0;
    int64_t m_headerOffset = 0;
    int m_packetSize = 188;
    uint32_t m_defaultRateNum = 1;
    uint32_t m_defaultRateDen = 1;
    bool m_modified = false;
    bool m_pathIsData = false;
    orbitrax::analysis::StreamDescription m_description;
    orbitrax::analysis::PcrPidTable m_pcrPids;
    orbitrax::analysis::AnalysisSummary m_summary;
    orbitrax::analysis::IsdbtInfo m_isdbt;
    orbitrax::analysis::TmccSummary m_tmcc;
    std::function<bool(const std::string&)> m_exists;
    std::function<std::tm()> m_today;
    std::function<void()> m_viewsChanged;
};
