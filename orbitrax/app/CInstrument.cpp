#include "orbitrax/app/CInstrument.h"

#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>

#include "orbitrax/engine/WindowMessages.h"
#include "orbitrax/app/InstrumentPaths.h"
#include "platform/DiskSpace.h"
#include "platform/DriveMap.h"
#include "platform/Event.h"
#include "platform/MessageQueue.h"
#include "platform/Uptime.h"

namespace {

constexpr const char* kStreamTypeNames[] = {"MPEG2",  "DVB",    "ARIB",   "ATSC",     "M-TMCC",
                                            "S-TMCC", "NON TS", "ISDB-T", "PartialTS"};
constexpr const char* kOptionBoardNames[] = {"None", "ASI",      "Univ I/F",         "BNC I/F",
                                             "DHEI", "IEEE1394", "ISDB-T Modulator", "SMPTE310M"};

// The stop-before-change polls the run thread this often, this many times.
constexpr int kStopPollMs = 100;
constexpr int kStopPolls = 50;

constexpr uint64_t kUptimeNeededSeconds = 100;

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

}  // namespace

const char* StreamTypeName(int type, std::string& scratch) {
    if (InRange(type, 0, 8)) return kStreamTypeNames[type];
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%d", type);
    scratch = buf;
    return scratch.c_str();
}

const char* OptionBoardName(int board) {
    return kOptionBoardNames[InRange(board, 0, 7) ? board : 0];
}

CInstrument::CInstrument()
    : m_ieee1394(*this),
      m_smpte310m(*this),
      m_modulator(*this),
      m_fileList(*this),
      m_runDone(platform::Event::Create("", platform::Event::Reset::Manual, false)) {
    m_sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    ResetToDefaults();
}

CInstrument::~CInstrument() = default;

void CInstrument::SetSleep(std::function<void(int)> sleep) {
    if (sleep) m_sleep = std::move(sleep);
}

void CInstrument::ResetToDefaults() {
    m_s = InstrumentSettings{};
    m_ieee1394.ResetToDefaults();
    m_smpte310m.ResetToDefaults();
    m_modulator.ResetToDefaults();
    m_fileList.ResetToDefaults();
    m_playStreamType = kStreamArib;
    m_recordStreamType = kStreamArib;
    m_currentFile.clear();
    m_timePacketClock = CTimePacketClock::Now();
}

int CInstrument::PresetReset(const std::function<void()>& resetDocumentAndViews) {
    m_ui->SetWaitCursor(true);
    if (IsRecordMode() || m_systemMode != kModePlay) {
        if (m_recording) SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdStop));
        SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdPlayMode));
        if (IsRecordMode() || m_systemMode != kModePlay || m_recording) {
            m_ui->SetWaitCursor(false);
            return kWrongMode;
        }
    }
    StopPlayForChange();
    SetRamSource(false);
    ResetToDefaults();
    m_engine->ApplyClockSource(kClockInternal);
    for (orbitrax::StatusPane pane : {orbitrax::kPaneStreamType, orbitrax::kPanePacketSize, orbitrax::kPaneClockSource, orbitrax::kPaneRate}) RefreshPane(pane);
    if (resetDocumentAndViews) resetDocumentAndViews();
    m_ui->SetWaitCursor(false);
    return kInstrumentOk;
}

// ---- Queries ----

double CInstrument::RateMbps() const {
    if (m_s.m_rateDen == 0) return 0.0;
    return 27.0 * m_s.m_rateNum / m_s.m_rateDen;
}

bool CInstrument::Is310mPortMode() const {
    return m_optionBoard == kBoardSmpte310m && m_smpte310m.m_port310m == 1;
}

int CInstrument::RunState() const {
    if (!IsRecordMode()) return m_runThread ? kRunPlaying : kRunIdle;
    if (m_recording) return kRunCapturing;
    return m_runThread ? kRunMonitoring : kRunIdle;
}

void CInstrument::SetOptionBoard(int board) {
    m_optionBoard = InRange(board, 0, 7) ? board : kBoardNone;
}

// ---- Engine and window helpers ----

void CInstrument::PostToMainWindow(const platform::Message& message) {
    if (m_mainWindow != nullptr) m_mainWindow->Post(message);
}

intptr_t CInstrument::SendToMainWindow(const platform::Message& message) {
    if (m_mainWindow == nullptr) return 0;
    return m_mainWindow->Send(message);
}

void CInstrument::RefreshPane(orbitrax::StatusPane pane) {
    if (m_mainWindow != nullptr)
        m_mainWindow->Send(orbitrax::StatusUpdateMessage{pane}.ToMessage());
    else
        m_ui->RefreshStatusPane(pane);
}

void CInstrument::StopPlayForChange() {
    if (IsRecordMode() || !m_runThread) return;
    SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdStop));
    for (int i = 0; i < kStopPolls && m_runThread; ++i) m_sleep(kStopPollMs);
}

int CInstrument::PlaySideChanged() {
    StopPlayForChange();
    return kInstrumentOk;
}

// ---- Play-side setters ----

bool CInstrument::ValidPacketSize(int size) {
    return size == 188 || size == 204 || size == 208 || size == 0 || size == 192;
}

int CInstrument::SetPacketSize(int size) {
    if (!ValidPacketSize(size)) return kInstrumentRefused;
    if (Is310mPortMode() && size != 188) return kNotAllowedIn310mPort;
    m_s.m_packetSize = size;
    PlaySideChanged();
    RefreshPane(orbitrax::kPanePacketSize);
    return kInstrumentOk;
}

int CInstrument::SetRate(uint32_t num, uint32_t den) {
    if (num == 0 || den == 0) return kInstrumentRefused;
    const uint32_t g = std::gcd(num, den);
    num /= g;
    den /= g;
    if (Is310mPortMode() && !(num == kVsbRateNum && (den == kVsb8RateDen || den == kVsb16RateDen)))
        return kNotAllowedIn310mPort;
    // The synthesiser may not make the ratio exactly; what it makes is what is kept.
    const int rc = m_engine->ProgramRate(num, den);
    if (rc < 0) return rc;
    if (num == 0 || den == 0) return kInstrumentRefused;
    const uint32_t g2 = std::gcd(num, den);
    m_s.m_rateNum = num / g2;
    m_s.m_rateDen = den / g2;
    PlaySideChanged();
    RefreshPane(orbitrax::kPaneRate);
    return kInstrumentOk;
}

int CInstrument::SetRateMbps(double mbps) {
    uint32_t num = 0, den = 0;
    if (m_engine->RateToRatio(mbps, num, den) < 0) return kInstrumentRefused;
    return SetRate(num, den);
}

int CInstrument::SetDefaultRate(uint32_t num, uint32_t den) {
    if (num == 0 || den == 0) return kInstrumentRefused;
    const uint32_t g = std::gcd(num, den);
    m_s.m_defaultRateNum = num / g;
    m_s.m_defaultRateDen = den / g;
    return PlaySideChanged();
}

int CInstrument::SetPcrInitial(uint64_t base, uint16_t ext) {
    // 33 bits of base, 9 of extension, as the PCR field holds them.
    if (base >= (uint64_t{1} << 33) || ext >= 512) return kInstrumentRefused;
    m_s.m_pcrBase = base;
    m_s.m_pcrExt = ext;
    return PlaySideChanged();
}

int CInstrument::SetClockSource(int source) {
    if (!InRange(source, kClockInternal, kClockExtRefIfft)) return kInstrumentRefused;
    if (Is310mPortMode() && (source == kClockExtParallel || source == kClockExtSerial))
        return kNotAllowedIn310mPort;
    const int old = m_s.m_clockSource;
    m_s.m_clockSource = source;
    const int rc = m_engine->ApplyClockSource(source);
    if (rc < 0) {
        m_s.m_clockSource = old;
        return rc;
    }
    PlaySideChanged();
    RefreshPane(orbitrax::kPaneClockSource);
    return kInstrumentOk;
}

int CInstrument::SetEsRateFixed(bool on) {
    m_s.m_esRateFixed = on;
    return PlaySideChanged();
}

int CInstrument::SetUpdate(bool on) {
    m_s.m_update = on;
    return PlaySideChanged();
}

int CInstrument::SetSync(int sync) {
    if (!InRange(sync, kSyncTsPacket, kSyncNonTs)) return kInstrumentRefused;
    if (Is310mPortMode() && sync != kSyncTsPacket) return kNotAllowedIn310mPort;
    m_s.m_sync = sync;
    return PlaySideChanged();
}

int CInstrument::SetPsyncOn(bool on) {
    m_s.m_psyncOn = on;
    if (!on) m_s.m_dvalidOn = 0;  // D-valid needs P-sync
    return PlaySideChanged();
}

int CInstrument::SetPsyncInterval(int bytes) {
    if (!InRange(bytes, 16, 255)) return kInstrumentRefused;
    m_s.m_psyncInterval = bytes;
    if (m_s.m_dvalidWidth > bytes) m_s.m_dvalidWidth = bytes;
    return PlaySideChanged();
}

int CInstrument::SetDvalidOn(bool on) {
    if (on && !m_s.m_psyncOn) return kInstrumentRefused;
    m_s.m_dvalidOn = on;
    return PlaySideChanged();
}

int CInstrument::SetDvalidWidth(int bytes) {
    if (!InRange(bytes, 16, 255) || bytes > m_s.m_psyncInterval) return kInstrumentRefused;
    m_s.m_dvalidWidth = bytes;
    return PlaySideChanged();
}

int CInstrument::SetLoop(bool on) {
    m_s.m_loop = on;
    return PlaySideChanged();
}

int CInstrument::SetStartStopPositions(uint64_t start, uint64_t stop) {
    m_s.m_startPos = start;
    m_s.m_stopPos = stop;
    m_ramReload = true;  // the RAM copy covers the old range
    return PlaySideChanged();
}

int CInstrument::SetPcrStress(const PcrStress& st) {
    if (!InRange(st.pattern, 0, 6) || !InRange(st.pid, -1, 0x1FFF) || !InRange(st.pid2, -1, 0x1FFF))
        return kInstrumentRefused;
    m_s.m_pcrStressOn = st.on;
    m_s.m_pcrStressPid = static_cast<int16_t>(st.pid);
    m_s.m_pcrStressPid2 = static_cast<int16_t>(st.pid2);
    m_s.m_pcrStressPattern = st.pattern;
    m_s.m_pcrStressAmplitude = st.amplitude;
    m_s.m_pcrStressPeriod = st.period;
    m_s.m_pcrStressPulseWidth = st.pulseWidth;
    return PlaySideChanged();
}

int CInstrument::SetExternalReference(int select, uint32_t num, uint32_t den) {
    if (select < 0 || num == 0 || den == 0) return kInstrumentRefused;
    m_s.m_extRefSelect = select;
    m_s.m_extRefNum = num;
    m_s.m_extRefDen = den;
    return PlaySideChanged();
}

// ---- Other settings ----

int CInstrument::SetStandard(int standard) {
    if (!InRange(standard, kStreamMpeg2, kStreamAtsc)) return kInstrumentRefused;
    m_s.m_standard = static_cast<int16_t>(standard);
    return kInstrumentOk;
}

int CInstrument::SetNumeric(int numeric) {
    if (!InRange(numeric, 0, 2)) return kInstrumentRefused;
    m_s.m_numeric = numeric;
    return kInstrumentOk;
}

int CInstrument::SetOverwrite(bool on) {
    m_s.m_overwrite = on;
    return kInstrumentOk;
}

int CInstrument::SetAutoPlay(bool on) {
    m_s.m_autoPlay = on;
    return kInstrumentOk;
}

int CInstrument::SetSpiOutput(bool on) {
    m_s.m_spiOutput = on;
    return kInstrumentOk;
}

int CInstrument::SetRecordSizeMB(int mb) {
    if (mb <= 0) return kInstrumentRefused;
    m_s.m_recordSizeMB = mb;
    return kInstrumentOk;
}

int CInstrument::SetTriggerPercent(int percent) {
    if (!InRange(percent, 0, 100)) return kInstrumentRefused;
    m_s.m_triggerPercent = percent;
    return kInstrumentOk;
}

int CInstrument::SetAsiFormat(int format) {
    if (!InRange(format, kAsiByte, kAsiPacket)) return kInstrumentRefused;
    m_s.m_asiFormat = format;
    return kInstrumentOk;
}

int CInstrument::SetPiClock(int piClock) {
    if (!InRange(piClock, kPiClockX1, kPiClockX8)) return kInstrumentRefused;
    m_s.m_piClock = piClock;
    return kInstrumentOk;
}

int CInstrument::SetPositionFormat(int format) {
    if (!InRange(format, 0, 1)) return kInstrumentRefused;
    m_s.m_positionFormat = format;
    return kInstrumentOk;
}

int CInstrument::SetTargetBySize(bool bySize) {
    m_s.m_targetBySize = bySize;
    return kInstrumentOk;
}

int CInstrument::SetUnlimited(bool on) {
    m_s.m_unlimited = on;
    return kInstrumentOk;
}

int CInstrument::SetRecordSeconds(int seconds) {
    if (seconds < 0) return kInstrumentRefused;
    m_s.m_recordSeconds = seconds;
    return kInstrumentOk;
}

int CInstrument::SetIsdbtConvert(bool on) {
    m_s.m_isdbtConvert = on;
    return kInstrumentOk;
}

int CInstrument::SetTimePacketMode(int mode) {
    if (!InRange(mode, 0, 2)) return kInstrumentRefused;
    m_s.m_timePacketMode = mode;
    return kInstrumentOk;
}

int CInstrument::SetTimePacketClock(CTimePacketClock clock) {
    m_timePacketClock = clock;
    return kInstrumentOk;
}

int CInstrument::SetRamSource(bool ram) {
    if (!ram) {
        m_engine->FreeRamBuffer();
        m_s.m_ramSource = 0;
        return kInstrumentOk;
    }
    if (!m_engine->HasRamBuffer()) {
        if (!IsRecordMode()) StopPlayForChange();
        m_ui->SetWaitCursor(true);
        const int rc = m_engine->AllocateRamBuffer();
        m_ui->SetWaitCursor(false);
        if (rc < 0) {
            // The system's own reason, as the buffer's step-down got it.
            const std::string reason = m_engine->RamBufferError();
            if (!reason.empty()) m_ui->ShowMessage(MessageKind::Error, reason);
            return rc;
        }
    }
    m_s.m_ramSource = 1;
    m_ramReload = true;
    RefreshPane(orbitrax::kPaneRamBuffer);
    return kInstrumentOk;
}

void CInstrument::SetRecordMode(bool record) {
    m_s.m_recordMode = record;
    if (m_systemMode != kModeFileList) m_systemMode = record ? kModeRecord : kModePlay;
}

void CInstrument::SetSystemMode(int mode) {
    m_systemMode = InRange(mode, kModePlay, kModeFileList) ? mode : kModePlay;
    if (m_systemMode != kModeFileList) m_s.m_recordMode = m_systemMode == kModeRecord;
}

void CInstrument::SetPlayStreamType(int type) {
    m_playStreamType = static_cast<int16_t>(type);
    RefreshPane(orbitrax::kPaneStreamType);
}

void CInstrument::SetRecordStreamType(int type) {
    m_recordStreamType = static_cast<int16_t>(type);
}

void CInstrument::SetPositionUnit(int unit) {
    if (InRange(unit, kUnitPackets, kUnitBytes)) m_s.m_positionUnit = static_cast<uint8_t>(unit);
}

// ---- Runs ----

void CInstrument::RunStarted() {
    m_runDone->ResetEvent();
}

void CInstrument::RunEnded() {
    m_runDone->Set();
}

void CInstrument::WaitForCompletion() {
    const int state = RunState();
    if ((state == kRunPlaying && !m_s.m_loop) || state == kRunCapturing)
        m_runDone->Wait(platform::Event::kInfinite);
}

int CInstrument::CheckSystemUptime() {
    if (m_uptimePassed) return kInstrumentOk;
    if (platform::UptimeSeconds() <= kUptimeNeededSeconds) return kSystemJustStarted;
    m_uptimePassed = true;
    return kInstrumentOk;
}

// ---- Files and folders ----

void CInstrument::SetCurrentFile(const std::string& path) {
    m_currentFile = path;
    std::string folder = FolderOf(path);
    if (!folder.empty()) m_s.m_dataFolder = std::move(folder);
}

void CInstrument::SetPresetFile(const std::string& path) {
    std::string folder = FolderOf(path);
    if (!folder.empty()) m_s.m_presetFolder = std::move(folder);
}

std::string CInstrument::ResolveRemoteDataFile(std::string_view name) const {
    return ResolveRemoteName(name, m_s.m_dataFolder);
}

std::string CInstrument::ResolveRemotePresetFile(std::string_view name) const {
    return ResolveRemoteName(name, m_s.m_presetFolder);
}

uint64_t CInstrument::DataDriveFreeSpace() const {
    std::string host;
    std::string drive;
    if (!m_s.m_dataFolder.empty() && m_s.m_dataFolder.front() == '/')
        host = m_s.m_dataFolder;  // a native folder is its own drive
    else if (DriveOfFolder(m_s.m_dataFolder, drive))
        host = platform::Drives().ToHost(drive.size() == 2 ? drive + "\\" : drive);
    uint64_t freeBytes = 0, totalBytes = 0;
    if (host.empty() || platform::GetDiskSpace(host, freeBytes, totalBytes) < 0) {
        m_ui->ShowMessage(MessageKind::Error, FileMessage("Drive not accessible", m_s.m_dataFolder));
        return 0;
    }
    return freeBytes;
}
