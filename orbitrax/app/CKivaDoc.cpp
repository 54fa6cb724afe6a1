/*
 * Opens data files and presets, saves presets and finds names for record files. A data file is
 * analysed, ApplyAnalysis passes its type, packet size, rate and extent to the instrument, and
 * only a successful open makes it the current file. A preset goes through LoadPresetFile, which
 * reports its data path by a callback. Both ways set m_documentPath and m_pathIsData, which
 * SaveDocument reads to keep a preset out of a data file. A guard object tells the views from its
 * destructor, so early returns are covered too.
 */
#include "orbitrax/app/CKivaDoc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "orbitrax/analysis/CStreamAnalysis.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/PresetFile.h"
#include "orbitrax/engine/RateRatio.h"
#include "platform/DriveMap.h"

namespace an = orbitrax::analysis;

namespace {

// A native folder joins with '/', an instrument-style one with a backslash.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder + (folder[0] == '/' ? "/" : "\\") + name;
}

std::string NameOf(const std::string& path) {
    // Both separators count, so "D:\ts\a.trp" and "/ts/a.trp" both give "a.trp".
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool EndsWith(const std::string& s, const char* suffix) {
    const std::string_view x(suffix);
    // The size test comes first, as the subtraction would wrap for a string shorter than the
    // suffix. Case matters: "A.SET" does not end in ".set".
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

}  // namespace

CKivaDoc::CKivaDoc(CInstrument& instrument, std::string startFolder)
    : m_inst(instrument), m_startFolder(std::move(startFolder)) {
    // The working directory is taken once, here, so a later change of directory does not move the
    // file that CloseDocument writes. If getcwd fails the folder stays empty and Join returns the
    // bare name.
    if (m_startFolder.empty()) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr) m_startFolder = cwd;
    }
    m_today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    };
}

// An injected m_exists gets the path unmapped; only the stat goes through the drive map. A folder
// of that name counts as existing too.
bool CKivaDoc::Exists(const std::string& path) const {
    if (m_exists) return m_exists(path);
    struct stat st {};
    return ::stat(platform::Drives().ToHost(path).c_str(), &st) == 0;
}

namespace {
// Tells the views when the document's work is done, on every way out.
struct ViewsNotice {
    const std::function<void()>& changed;
    ~ViewsNotice() {
        if (changed) changed();
    }
};
}  // namespace

int CKivaDoc::OpenDataFile(const std::string& path) {
    m_inst.Ui().SetWaitCursor(true);
    struct CursorBack {
        CInstrument& inst;
        ~CursorBack() { inst.Ui().SetWaitCursor(false); }
    } cursorBack{m_inst};
    // Declared after cursorBack and so destroyed before it: the views are told while the wait
    // cursor is still on.
    const ViewsNotice notice{m_viewsChanged};

    m_description = {};
    m_pcrPids = {};
    m_dataPath = path;
    // Only a file that opens is the one a playback plays; until then (and after a failure) none is.
    m_inst.SetCurrentFile({});
    if (path.empty()) return kDocNoFile;
    const std::string host = platform::Drives().ToHost(path);
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kDocNoFile;
    m_fileSize = int64_t(st.st_size);
    m_windowTitle = NameOf(path) + " - " + m_programTitle;

    // Set before the analysis, so a file whose analysis fails is still the document. ApplyAnalysis
    // is not reached then, and the instrument keeps its earlier rate and extent.
    m_documentPath = path;
    m_pathIsData = true;
    an::CStreamAnalysis analysis;
    const int r = analysis.AnalyzeFile(host, m_fileSize, m_inst.Settings().m_standard);
    if (r < 0) return r;
    ApplyAnalysis(analysis);

    an::DescribeOptions options;
    options.numeric = m_inst.Settings().m_numeric;
    m_description = an::DescribeStream(analysis, path, m_fileSize, options);
    m_pcrPids = an::BuildPcrPidTable(analysis.Tables());
    analysis.EndAnalysis();
    // Tested last, so a file of 103999 bytes is still analysed, applied and described; it just
    // does not become the current file.
    if (m_fileSize < kMinPlayableBytes) return kDocFileTooSmall;
    m_inst.SetCurrentFile(path);
    return kDocOk;
}

void CKivaDoc::ApplyAnalysis(const an::CStreamAnalysis& a) {
    const an::AnalysisSummary& s = a.Summary();
    m_summary = s;
    m_isdbt = a.Isdbt();
    m_inst.Modulator().SetFileIsdbtInfo(m_isdbt);
    m_tmcc = a.Tmcc();
    using T = ts::StreamType;
    using orbitrax::PlaySync;
    const T type = s.format;
    m_inst.SetPlayStreamType(type);
    m_inst.SetSync(type == T::NonTs ? PlaySync::NonTs : type == T::MTmcc ? PlaySync::SuperFrame : PlaySync::TsPacket);

    m_packetSize = type == T::NonTs ? 0 : s.packetSize;
    m_inst.SetPacketSize(m_packetSize);
    m_inst.SetDefaultPacketSize(m_packetSize);
    if (type == T::MTmcc || type == T::NonTs || type == T::PartialTs) m_inst.SetUpdate(false);
    if (type == T::PartialTs) m_inst.SetClockSource(orbitrax::ClockSource::Internal);

    if (type == T::IsdbT) {
        m_defaultRateNum = a.RateNumerator();
        m_defaultRateDen = a.RateDenominator();
        m_inst.SetIsdbtFile(true);
        m_inst.SetDefaultRate(m_defaultRateNum, m_defaultRateDen);
        if (m_inst.Settings().m_isdbtConvert) m_inst.SetRate(2048, 1701);
    } else {
        orbitrax::RateRatio ratio;
        // A rate of 0 skips the conversion without a message and keeps the ratio's initial value;
        // a failed conversion is reset to that same value.
        if (s.rate > 0 && orbitrax::RateToRatio(s.rate, ratio) < 0) {
            m_inst.Ui().ShowMessage(MessageKind::Error, orbitrax::kCannotCalculateRateText);
            ratio = {};
        }
        m_defaultRateNum = ratio.num;
        m_defaultRateDen = ratio.den;
        m_inst.SetIsdbtFile(false);
        m_inst.SetDefaultRate(m_defaultRateNum, m_defaultRateDen);
    }

    m_headerOffset = s.startOffset;
    m_inst.SetPcrInitial(0, 0);
    PcrStressSetting stress = m_inst.Settings().PcrStress();
    stress.on = false;
    m_inst.SetPcrStress(stress);  // off, the rest as it was

    // Compared before subtracting, since a negative difference would turn into a huge unsigned
    // number. With 1880100 bytes, a start offset of 100 and 188-byte packets the body is 1880000,
    // which makes 10000 units and a last position of 9999. An incomplete unit at the end is
    // dropped.
    const uint64_t body = m_fileSize > m_headerOffset ? uint64_t(m_fileSize - m_headerOffset) : 0;
    uint64_t units = 0;
    PositionUnit unit = PositionUnit::Packets;
    if (type == T::NonTs) {
        unit = PositionUnit::Bytes;
        units = uint64_t(m_fileSize);
    } else if (type == T::MTmcc) {
        unit = PositionUnit::SuperFrames;
        units = body / kSuperFrameBytes;
    } else {
        units = body / s.packetSize;
    }
    const uint64_t last = units > 0 ? units - 1 : 0;  // an empty extent plays nothing rather than wrapping
    m_inst.SetPositionUnit(unit);
    m_inst.SetStartStopPositions(0, last);
    m_inst.SetLastPos(last);
}

int CKivaDoc::OpenDocument(const std::string& path) {
    if (!EndsWith(path, ".set")) return OpenDataFile(path);
    // Created only after the data-file branch has left: OpenDataFile has its own notice, and the
    // views would be told twice.
    const ViewsNotice notice{m_viewsChanged};
    m_inst.StopPlayForChange();
    m_modified = false;
    const int r = LoadPresetFile(m_inst, platform::Drives().ToHost(path),
                                 [this](const std::string& dataPath) { m_dataPath = dataPath; });
    // After a failed load m_documentPath and m_pathIsData still describe the previous document.
    if (r < 0) return r;
    m_inst.SetPresetFile(path);
    m_documentPath = path;
    m_pathIsData = false;
    for (orbitrax::StatusPane pane : {orbitrax::kPaneStreamType, orbitrax::kPanePacketSize, orbitrax::kPaneClockSource, orbitrax::kPaneRate}) m_inst.RefreshPane(pane);
    return kDocOk;
}

int CKivaDoc::SaveDocument(const std::string& path) {
    const ViewsNotice notice{m_viewsChanged};
    // Two tests are needed because SetRecordFile makes a record file the document without touching
    // m_dataPath. The paths are compared as plain text.
    const bool intoData = path == m_dataPath || (m_pathIsData && path == m_documentPath);
    if (path.empty() || intoData) return kDocNoFile;
    const int r = SavePresetFile(m_inst, platform::Drives().ToHost(path), m_dataPath);
    if (r < 0) return r;
    m_inst.SetPresetFile(path);
    m_documentPath = path;
    m_pathIsData = false;
    m_modified = false;
    return kDocOk;
}

// The document path and the preset name stay as they are, so this state file does not become the
// document.
int CKivaDoc::CloseDocument() {
    return SavePresetFile(m_inst, platform::Drives().ToHost(Join(m_startFolder, kLastStateFileName)), m_dataPath);
}

// Uses the chosen name while no such file exists, otherwise numbers its stem: if "news.trp" is
// there, "news00.trp" is tried, then "news01.trp". Nothing is created here, so the name is free
// only at the time of the call.
std::string CKivaDoc::NextRecordFileName() {
    if (!m_recordChoice.empty() && !Exists(m_recordChoice)) return m_recordPath = m_recordChoice;
    std::string stem;
    if (!m_recordChoice.empty()) {
        stem = m_recordChoice;
        const size_t dot = stem.find_last_of('.');
        const size_t sep = stem.find_last_of("/\\");
        // A dot counts only after the last separator; "D:\rec.old\news" has its dot in the folder
        // and keeps its full length.
        if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) stem.erase(dot);
    } else {
        const std::tm today = m_today();
        char date[32];
        std::snprintf(date, sizeof date, "%04d%02d%02d", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
        stem = Join(m_inst.Settings().m_dataFolder, date);
    }
    for (int n = 0; n < kRecordNameLimit; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d.trp", n);
        const std::string name = stem + number;
        if (!Exists(name)) return m_recordPath = name;
    }
    // With all kRecordNameLimit numbers taken the result is empty, and m_recordPath with it; a
    // caller has to test for that.
    return m_recordPath = std::string();
}

void CKivaDoc::SetRecordFile(const std::string& path) {
    m_recordChoice = path;
    m_recordPath = path;
    // Outside Record mode the file in use is the data file being played: the record file waits for
    // the next capture (a remote client may name it in any mode).
    if (m_inst.SystemMode() != SystemMode::Record) return;
    m_documentPath = path;
    m_pathIsData = true;
    m_inst.SetCurrentFile(path);
}
