/*
 * Holds the instrument's settings in m_s and carries each change on to the engine, the status
 * panes and a running playback. A play-side setter checks its value, stores it and then has the
 * main window stop the playback, so that the next start takes the new value. Mode switches and
 * stops are sent to the main window, whose handlers report back through m_systemMode, m_runThread
 * and m_recording; the code therefore reads these again after a send. A preset load applies its
 * record twice, once half way through the read and once at the end, and then brings the hardware
 * into line. RunStarted and RunEnded drive the event that WaitForCompletion blocks on.
 */
#include "orbitrax/app/CInstrument.h"

#include <chrono>
#include <numeric>
#include <thread>

#include "orbitrax/app/InstrumentPaths.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/Event.h"
#include "platform/Uptime.h"

namespace {

// The stop-before-change polls the run thread this often, this many times.
constexpr int kStopPollMs = 100;
// 50 polls of 100 ms limit the wait to about 5 seconds.
constexpr int kStopPolls = 50;

constexpr uint64_t kUptimeNeededSeconds = 100;

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

// The parts get *this while members declared after them, such as m_ui, m_engine and the run-state
// flags, are not yet initialised. Their constructors may keep the reference but must not call back
// through it. The order is that of the declarations in the class, not of this list.
CInstrument::CInstrument()
    : m_ieee1394(*this),
      m_smpte310m(*this),
      m_modulator(*this),
      m_fileList(*this),
      m_play(*this),
      m_record(*this),
      m_runDone(platform::Event::Create("", platform::Event::Reset::Manual, false)) {
    // StopPlayForChange calls m_sleep without a test, and calling an empty std::function throws,
    // so a working default must be in place from the start.
    m_sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    ResetToDefaults();
}

CInstrument::~CInstrument() = default;

// An empty function is ignored and the earlier one stays, which keeps m_sleep callable at any
// time.
void CInstrument::SetSleep(std::function<void(int)> sleep) {
    if (sleep) m_sleep = std::move(sleep);
}

// Changes stored values only: the engine is not told and m_systemMode stays, although
// m_s.m_recordMode is overwritten. A caller that needs the two modes to agree, or the RAM buffer
// freed, must see to that first, as PresetReset does.
void CInstrument::ResetToDefaults() {
    m_s = InstrumentSettings{};
    m_ieee1394.ResetToDefaults();
    m_smpte310m.ResetToDefaults();
    m_modulator.ResetToDefaults();
    m_fileList.ResetToDefaults();
    m_playStreamType = ts::StreamType::Arib;
    m_recordStreamType = ts::StreamType::Arib;
    m_currentFile.clear();
    m_timePacketClock = CTimePacketClock::Now();
}

int CInstrument::PresetReset(const std::function<void()>& resetDocumentAndViews) {
    m_ui->SetWaitCursor(true);
    // When the stored mode is Record, leaving the file list asks for Record mode again; the block
    // below then switches on to Play.
    if (m_systemMode == ::SystemMode::FileList) LeaveFileListMode();
    // Both the stored flag and the system mode are tested because they can differ, for example
    // while a preset load has stored m_recordMode but the frame has not switched yet.
    if (IsRecordMode() || m_systemMode != ::SystemMode::Play) {
        if (m_recording) SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdStop));
        SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdPlayMode));
        // The sends give no usable result, so the state is read again to see whether the stop and
        // the switch took effect. Without a main window nothing handles them, and a reset asked
        // for in Record mode ends here with the settings not yet reset.
        if (IsRecordMode() || m_systemMode != ::SystemMode::Play || m_recording) {
            m_ui->SetWaitCursor(false);
            return kWrongMode;
        }
    }
    // The playback has to be stopped before the next line, since SetRamSource(false) frees the RAM
    // buffer without stopping anything itself.
    StopPlayForChange();
    SetRamSource(false);
    ResetToDefaults();
    // ResetToDefaults changed only the stored clock source; this call takes it to the engine.
    m_engine->ApplyClockSource(orbitrax::ClockSource::Internal);
    for (orbitrax::StatusPane pane :
         {orbitrax::kPaneStreamType, orbitrax::kPanePacketSize, orbitrax::kPaneClockSource, orbitrax::kPaneRate})
        RefreshPane(pane);
    if (resetDocumentAndViews) resetDocumentAndViews();
    m_ui->SetWaitCursor(false);
    return kInstrumentOk;
}

// ---- Modes, run state, option board ----

bool CInstrument::Is310mPortMode() const {
    // Both conditions count: a port flag left set in the block has no effect while another board
    // is selected, and the setters' 310M limits then do not apply.
    return m_optionBoard == orbitrax::OptionBoard::Smpte310m && m_smpte310m.Port310m();
}

::RunState CInstrument::RunState() const {
    // The file list is handled first because m_recordMode still holds the mode to return to. With
    // m_runThread set, m_recording clear and a stored Record mode, the answer is Playing here but
    // Monitoring in Record mode itself.
    if (m_systemMode == ::SystemMode::FileList) {
        if (m_fileListRecording) return ::RunState::Capturing;
        return m_runThread ? ::RunState::Playing : ::RunState::Idle;
    }
    if (!IsRecordMode()) return m_runThread ? ::RunState::Playing : ::RunState::Idle;
    if (m_recording) return ::RunState::Capturing;
    return m_runThread ? ::RunState::Monitoring : ::RunState::Idle;
}

void CInstrument::SetOptionBoard(orbitrax::OptionBoard board) {
    m_optionBoard = orbitrax::OptionBoardFromNumber(static_cast<int>(board));
}

// In file-list mode only the stored flag changes, which sets the mode LeaveFileListMode will go
// back to.
void CInstrument::SetRecordMode(bool record) {
    m_s.m_recordMode = record;
    if (m_systemMode != ::SystemMode::FileList) m_systemMode = record ? ::SystemMode::Record : ::SystemMode::Play;
}

void CInstrument::SetSystemMode(::SystemMode mode) {
    // A number outside 0 to 2 becomes Play: a mode of 5 gives Play and clears m_recordMode.
    // FileList leaves m_recordMode alone, so the earlier mode is remembered.
    m_systemMode = InRange(static_cast<int>(mode), 0, 2) ? mode : ::SystemMode::Play;
    if (m_systemMode != ::SystemMode::FileList) m_s.m_recordMode = m_systemMode == ::SystemMode::Record;
}

// Call this before the run is started. A reset made afterwards could wipe out the end of a very
// short run and leave a waiter blocked.
void CInstrument::RunStarted() { m_runDone->ResetEvent(); }

void CInstrument::RunEnded() { m_runDone->Set(); }

void CInstrument::WaitForCompletion() {
    // File-list runs go on until they are stopped: nothing to wait for.
    if (m_systemMode == ::SystemMode::FileList) return;
    // The state is read once. If the run ends between this line and the wait, the manual-reset
    // event is already set and the wait returns at once. Monitoring, Idle and a looped playback do
    // not wait.
    const ::RunState state = RunState();
    if ((state == ::RunState::Playing && !m_s.m_loop) || state == ::RunState::Capturing)
        m_runDone->Wait(platform::Event::kInfinite);
}

int CInstrument::CheckSystemUptime() {
    // Once passed, the result is kept and the uptime is not asked for again. The limit itself
    // still refuses: 100 seconds gives kSystemJustStarted, 101 passes.
    if (m_uptimePassed) return kInstrumentOk;
    if (platform::UptimeSeconds() <= kUptimeNeededSeconds) return kSystemJustStarted;
    m_uptimePassed = true;
    return kInstrumentOk;
}

// ---- Loop-record mode ----

int CInstrument::EnterFileListMode() {
    if (m_systemMode == ::SystemMode::FileList) return kInstrumentOk;
    // A running monitor in Record mode is no obstacle, as the next line stops it; a capture or a
    // Play-mode playback is refused.
    if (m_recording || (!IsRecordMode() && m_runThread)) return kCaptureIsRunning;
    if (m_systemMode == ::SystemMode::Record && m_runThread) m_recordRun.StopMonitor();
    // m_s.m_recordMode is deliberately not touched: LeaveFileListMode reads it to find the way
    // back.
    m_systemMode = ::SystemMode::FileList;
    m_fileList.SetEnabled(true);
    RefreshPane(orbitrax::kPaneRamBuffer);
    return kInstrumentOk;
}

void CInstrument::LeaveFileListMode() {
    if (m_systemMode != ::SystemMode::FileList) return;
    StopFileListRecord();
    // The main window is asked first. If m_runThread is still set afterwards, for instance because
    // there is no window to take the command, the next line stops the playback directly.
    if (m_runThread) SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdStop));
    if (m_runThread) StopPlay();
    m_fileList.SetEnabled(false);
    // The stored mode decides where the instrument goes back to; the Record-mode switch starts the monitor.
    m_systemMode = ::SystemMode::Play;
    if (m_s.m_recordMode) SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdRecordMode));
    RefreshPane(orbitrax::kPaneRamBuffer);
}

int CInstrument::StartFileListRecord() {
    if (!m_fileList.Ready()) return kInstrumentRefused;
    orbitrax::FileListRecordSettings settings;
    settings.files = m_fileList.EngineFiles();
    settings.start = m_fileList.EngineStart(m_fileList.RecordStart());
    // The event is reset before the engine starts, so that an early end of the run is not lost. If
    // the start fails, RunEnded sets it again and nobody waits for a run that never began.
    RunStarted();
    const int rc = m_engine->StartFileListRecord(settings);
    if (rc < 0) {
        RunEnded();
        return rc;
    }
    m_fileListRecording = true;
    return kInstrumentOk;
}

void CInstrument::StopFileListRecord() {
    // A second stop returns here, so the run-done event is not set again on behalf of some other
    // run.
    if (!m_fileListRecording) return;
    m_engine->StopFileListRecord();
    m_fileListRecording = false;
    RunEnded();
}

bool CInstrument::FileListRunning() const {
    // The flag covers only a record started here; the engine is asked as well because a file-list
    // playback does not set it.
    return m_fileListRecording || m_engine->FileListRecordRunning() || m_engine->FileListPlayRunning();
}

// ---- The main window ----

void CInstrument::PostToMainWindow(const platform::Message& message) {
    if (m_mainWindow != nullptr) m_mainWindow->Post(message);
}

intptr_t CInstrument::SendToMainWindow(const platform::Message& message) {
    // The 0 for a missing window looks the same as a handler's own 0, so callers that need to know
    // the outcome check the state flags instead.
    if (m_mainWindow == nullptr) return 0;
    return m_mainWindow->Send(message);
}

void CInstrument::RefreshPane(orbitrax::StatusPane pane) {
    if (m_mainWindow != nullptr)
        m_mainWindow->Send(orbitrax::StatusUpdateMessage{pane}.ToMessage());
    else
        m_ui->RefreshStatusPane(pane);
}

// Does nothing in Record mode or with no run thread. Otherwise the loop ends as soon as
// m_runThread is cleared, or when the polls run out; it reports neither case, so a caller that
// must know has to test m_runThread.
void CInstrument::StopPlayForChange() {
    if (IsRecordMode() || !m_runThread) return;
    SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdStop));
    for (int i = 0; i < kStopPolls && m_runThread; ++i) m_sleep(kStopPollMs);
}

// Called after the new value is stored, so that a start following the stop reads it. It returns
// kInstrumentOk whatever the stop did, which lets setters end with it.
int CInstrument::PlaySideChanged() {
    StopPlayForChange();
    return kInstrumentOk;
}

// ---- Play side ----

int CInstrument::SetPacketSize(int size) {
    if (!IsOutputPacketSize(size)) return kInstrumentRefused;
    if (Is310mPortMode() && size != 188) return kNotAllowedIn310mPort;
    m_s.m_packetSize = size;
    PlaySideChanged();
    RefreshPane(orbitrax::kPanePacketSize);
    return kInstrumentOk;
}

int CInstrument::SetRate(uint32_t num, uint32_t den) {
    if (num == 0 || den == 0) return kInstrumentRefused;
    // Reduced first, so that the VSB check and the engine see lowest terms: 38000000/2 becomes
    // 19000000/1.
    const uint32_t g = std::gcd(num, den);
    num /= g;
    den /= g;
    if (Is310mPortMode() && !IsVsbRate(num, den)) return kNotAllowedIn310mPort;
    // The synthesiser may not make the ratio exactly; what it makes is what is kept.
    const int rc = m_engine->ProgramRate(num, den);
    if (rc < 0) return rc;
    // ProgramRate may have rewritten both numbers. gcd(0, 0) is 0 and would make the divisions
    // below divide by zero, so a zero part is refused before m_s is touched. A made ratio of 8/4
    // is stored as 2/1.
    if (num == 0 || den == 0) return kInstrumentRefused;
    const uint32_t made = std::gcd(num, den);
    m_s.m_rateNum = num / made;
    m_s.m_rateDen = den / made;
    PlaySideChanged();
    RefreshPane(orbitrax::kPaneRate);
    return kInstrumentOk;
}

int CInstrument::SetRateMbps(double mbps) {
    uint32_t num = 0, den = 0;
    if (m_engine->RateToRatio(mbps, num, den) < 0) return kInstrumentRefused;
    // Going through SetRate gives the converted ratio the same reduction, port check and rounding
    // as a rate entered as a ratio.
    return SetRate(num, den);
}

int CInstrument::SetDefaultRate(uint32_t num, uint32_t den) {
    // The rule lies in InstrumentSettings; its negative code is turned into kInstrumentRefused,
    // and the return comes before the stop, so a refused value does not interrupt a playback. The
    // other setters that delegate to m_s work the same way.
    if (m_s.SetDefaultRate(num, den) < 0) return kInstrumentRefused;
    return PlaySideChanged();
}

int CInstrument::SetPcrInitial(uint64_t base, uint16_t ext) {
    if (m_s.SetPcrInitial(base, ext) < 0) return kInstrumentRefused;
    return PlaySideChanged();
}

int CInstrument::SetClockSource(orbitrax::ClockSource source) {
    if (!IsValid(source)) return kInstrumentRefused;
    if (Is310mPortMode() && orbitrax::IsExternalClock(source)) return kNotAllowedIn310mPort;
    // The new source is already stored while the engine applies it. If the engine refuses, the old
    // one is put back, and the playback goes on because the stop comes only after success.
    const orbitrax::ClockSource old = m_s.m_clockSource;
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

int CInstrument::SetSync(orbitrax::PlaySync sync) {
    if (!IsValid(sync)) return kInstrumentRefused;
    if (Is310mPortMode() && sync != orbitrax::PlaySync::TsPacket) return kNotAllowedIn310mPort;
    m_s.m_sync = sync;
    return PlaySideChanged();
}

int CInstrument::SetPsyncOn(bool on) {
    m_s.SetPsyncOn(on);
    return PlaySideChanged();
}

int CInstrument::SetPsyncInterval(int bytes) {
    if (m_s.SetPsyncInterval(bytes) < 0) return kInstrumentRefused;
    return PlaySideChanged();
}

int CInstrument::SetDvalidOn(bool on) {
    if (m_s.SetDvalidOn(on) < 0) return kInstrumentRefused;
    return PlaySideChanged();
}

int CInstrument::SetDvalidWidth(int bytes) {
    if (m_s.SetDvalidWidth(bytes) < 0) return kInstrumentRefused;
    return PlaySideChanged();
}

int CInstrument::SetLoop(bool on) {
    m_s.m_loop = on;
    return PlaySideChanged();
}

int CInstrument::SetStartStopPositions(uint64_t start, uint64_t stop) {
    m_s.m_startPos = start;
    m_s.m_stopPos = stop;
    m_play.SetRamReload(true);  // the RAM copy covers the old range
    return PlaySideChanged();
}

int CInstrument::SetPcrStress(const PcrStressSetting& stress) {
    if (m_s.SetPcrStress(stress) < 0) return kInstrumentRefused;
    return PlaySideChanged();
}

int CInstrument::SetExternalReference(ExternalReference select, uint32_t num, uint32_t den) {
    if (m_s.SetExternalReference(select, num, den) < 0) return kInstrumentRefused;
    return PlaySideChanged();
}

int CInstrument::SetRamSource(bool ram) {
    if (!ram) {
        m_engine->FreeRamBuffer();
        m_s.m_ramSource = false;
        return kInstrumentOk;
    }
    // A buffer already held is kept and only marked for reloading; the playback is not stopped in
    // that case.
    if (!m_engine->HasRamBuffer()) {
        if (!IsRecordMode()) StopPlayForChange();
        m_ui->SetWaitCursor(true);
        const int rc = m_engine->AllocateRamBuffer();
        m_ui->SetWaitCursor(false);
        // m_ramSource is set only once a buffer exists, so a failed allocation leaves the stored
        // source as it was. The code is returned even when the engine gives no text to show.
        if (rc < 0) {
            // The system's own reason, as the buffer's step-down got it.
            const std::string reason = m_engine->RamBufferError();
            if (!reason.empty()) m_ui->ShowMessage(MessageKind::Error, reason);
            return rc;
        }
    }
    m_s.m_ramSource = true;
    m_play.SetRamReload(true);
    RefreshPane(orbitrax::kPaneRamBuffer);
    return kInstrumentOk;
}

// The SMPTE 310M port: the VSB rate, 188-byte packets and TS sync, without the port's own checks.
int CInstrument::Enter310mPort() {
    // The fields are written directly, since the setters would apply the port's checks and stop
    // the playback one by one.
    m_s.m_rateNum = kVsbRateNum;
    m_s.m_rateDen = m_smpte310m.RateDen();
    m_s.m_packetSize = 188;
    m_s.m_sync = orbitrax::PlaySync::TsPacket;
    // Copies are passed because ProgramRate may change its arguments. Unlike SetRate, this keeps
    // the nominal VSB ratio in m_s rather than the one made. A failure is returned only after the
    // stop and the pane updates, with the new fields kept.
    uint32_t num = m_s.m_rateNum, den = m_s.m_rateDen;
    const int rc = m_engine->ProgramRate(num, den);
    StopPlayForChange();
    RefreshPane(orbitrax::kPanePacketSize);
    RefreshPane(orbitrax::kPaneRate);
    return rc < 0 ? rc : kInstrumentOk;
}

// ---- Record side ----

int CInstrument::SetLevel(orbitrax::SignalLevel level) { return m_record.SetLevel(level); }
// CRecordSide does the work for this whole group. Writing such a field straight into m_s would
// bypass its capture check and monitor restart.
int CInstrument::SetFormat(DataFormat format) { return m_record.SetFormat(format); }
int CInstrument::SetClockRising(bool rising) { return m_record.SetClockRising(rising); }
int CInstrument::SetTermination(bool on) { return m_record.SetTermination(on); }
int CInstrument::SetSingleEnded(bool singleEnded) { return m_record.SetSingleEnded(singleEnded); }
int CInstrument::SetExpansionIn(bool on) { return m_record.SetExpansionIn(on); }
int CInstrument::SetThroughOut(bool on) { return m_record.SetThroughOut(on); }
int CInstrument::SetUsePsync(bool on) { return m_record.SetUsePsync(on); }
int CInstrument::SetRecordFromSpi(bool spi) { return m_record.SetRecordFromSpi(spi); }
int CInstrument::SetIgnoreDvalid(bool ignore) { return m_record.SetIgnoreDvalid(ignore); }
int CInstrument::SetExternalStartStop(TriggerEdge edge) { return m_record.SetExternalStartStop(edge); }

// ---- Other settings ----

int CInstrument::SetStandard(ts::StreamType standard) {
    // From here to SetTimePacketClock the setters only check and store: they neither stop a
    // playback nor call the engine.
    if (!ts::IsStandard(standard)) return kInstrumentRefused;
    m_s.m_standard = standard;
    return kInstrumentOk;
}

int CInstrument::SetNumeric(orbitrax::analysis::NumericFormat numeric) {
    if (!IsValid(numeric)) return kInstrumentRefused;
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

int CInstrument::SetAsiFormat(AsiFormat format) {
    if (!IsValid(format)) return kInstrumentRefused;
    m_s.m_asiFormat = format;
    return kInstrumentOk;
}

int CInstrument::SetPiClock(PiClock piClock) {
    if (!IsValid(piClock)) return kInstrumentRefused;
    m_s.m_piClock = piClock;
    return kInstrumentOk;
}

int CInstrument::SetPositionFormat(PositionFormat format) {
    if (!IsValid(format)) return kInstrumentRefused;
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

int CInstrument::SetRecordTarget(int sizeMB, int seconds) {
    // Both values are checked before either is stored, so a refusal never leaves half a target. A
    // size of 0 is accepted here, unlike in SetRecordSizeMB: (0, 60) stores 0 MB and 60 seconds.
    if (sizeMB < 0 || seconds < 0) return kInstrumentRefused;
    m_s.m_recordSizeMB = sizeMB;
    m_s.m_recordSeconds = seconds;
    return kInstrumentOk;
}

int CInstrument::SetIsdbtConvert(bool on) {
    m_s.m_isdbtConvert = on;
    return kInstrumentOk;
}

int CInstrument::SetTimePacketMode(orbitrax::TimePacketMode mode) {
    if (!IsValid(mode)) return kInstrumentRefused;
    m_s.m_timePacketMode = mode;
    return kInstrumentOk;
}

int CInstrument::SetTimePacketClock(CTimePacketClock clock) {
    m_timePacketClock = clock;
    return kInstrumentOk;
}

// ---- The opened file ----

void CInstrument::SetPlayStreamType(ts::StreamType type) {
    m_playStreamType = type;
    RefreshPane(orbitrax::kPaneStreamType);
}

void CInstrument::SetPositionUnit(PositionUnit unit) {
    // There is no result to return, so an invalid unit is dropped and the earlier one stays.
    if (IsValid(unit)) m_s.m_positionUnit = unit;
}

// ---- Files and folders ----

void CInstrument::SetCurrentFile(const std::string& path) {
    m_currentFile = path;
    std::string folder = FolderOf(path);
    // A path without a folder part keeps the earlier data folder, which ResolveRemoteDataFile and
    // DataDriveFreeSpace go on using.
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
    uint64_t freeBytes = 0;
    // A return of 0 can mean a full drive or one that could not be read; only the second shows the
    // message.
    if (FreeSpaceOfFolder(m_s.m_dataFolder, freeBytes) < 0) {
        m_ui->ShowMessage(MessageKind::Error, FileMessage("Drive not accessible", m_s.m_dataFolder));
        return 0;
    }
    return freeBytes;
}

// ---- The preset record ----

PresetRecord CInstrument::CurrentRecord() const {
    PresetRecord rec;
    rec.settings = m_s;
    rec.timePacketClockLocal = m_timePacketClock.ToLocal();
    rec.ieee1394 = m_ieee1394.Stored();
    rec.smpte310m = m_smpte310m.Stored();
    rec.modulator = m_modulator.Stored();
    return rec;
}

void CInstrument::Serialize(ArchiveWriter& ar) const {
    WritePresetRecord(ar, CurrentRecord());
}

void CInstrument::ApplyLoadedRecord(const PresetRecord& rec) {
    // Saved before m_s is overwritten, as the fallback for an unusable standard. This function
    // runs twice in a complete load. It does not set the time-packet clock; the reading Serialize
    // does that.
    const ts::StreamType standard = m_s.m_standard;
    m_s = rec.settings;
    // An analysis standard outside MPEG2..ATSC (a damaged or foreign file) would make a plain TS be taken
    // for one of the probe's own formats, already in the data file re-opened by the mode switch.
    if (!ts::IsStandard(m_s.m_standard)) m_s.m_standard = standard;
    m_ieee1394.Restore(rec.ieee1394);
    m_smpte310m.Restore(rec.smpte310m);
    m_modulator.Restore(rec.modulator);
}

// Positions 2 to 10 are in: the mode and the source take effect before the rest is read, so that the
// data file re-opened by the Play-mode switch gets its analysis overwritten by the record's values.
void CInstrument::ApplyModeAndSource(PresetRecord& rec) {
    const bool wantRam = rec.settings.m_ramSource;
    ApplyLoadedRecord(rec);
    // Only the switch to Play is made here. A switch to Record waits for the end of
    // ApplyAfterLoad, when the whole record has been read and corrected.
    if (!m_s.m_recordMode) {
        if (m_systemMode != ::SystemMode::FileList) m_systemMode = ::SystemMode::Play;
        SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdPlayMode));
    }
    if (wantRam) {
        // A failed allocation does not fail the load: m_ramSource becomes false and reading goes
        // on. A buffer already held is reused but marked for reloading, as its content belongs to
        // the earlier settings.
        m_s.m_ramSource = m_engine->HasRamBuffer() || m_engine->AllocateRamBuffer() >= 0;
        if (m_s.m_ramSource) m_play.SetRamReload(true);
    } else {
        m_engine->FreeRamBuffer();
        m_s.m_ramSource = false;
    }
    // Whatever the switch changed is the base for the fields still to come.
    const int32_t version = rec.version;
    const uint64_t clock = rec.timePacketClockLocal;
    // A fresh record would lose the version taken from the archive, so it is put back. The clock
    // is put back too, because Serialize compares it with clockBefore to learn whether the archive
    // brought a new one.
    rec = CurrentRecord();
    rec.version = version;
    rec.timePacketClockLocal = clock;
}

int CInstrument::Serialize(ArchiveReader& ar) {
    // Reading starts from the current values, so a field the reader does not fill keeps its
    // present setting instead of falling to a default.
    PresetRecord rec = CurrentRecord();
    const uint64_t clockBefore = rec.timePacketClockLocal;
    const int rc = ReadPresetRecord(ar, rec, [this](PresetRecord& r) { ApplyModeAndSource(r); });
    // A packet size no output can have (a damaged or foreign file) would size the player's packet
    // buffer: the one in use stays.
    if (!IsOutputPacketSize(rec.settings.m_packetSize)) rec.settings.m_packetSize = m_s.m_packetSize;
    // A stress beyond what the setter takes (amplitude, period, pattern) keeps the one in use.
    if (rec.settings.SetPcrStress(rec.settings.PcrStress()) != kInstrumentOk) rec.settings.SetPcrStress(m_s.PcrStress());
    // Done even when the read failed, so the fields read up to then stay in force. Only the steps
    // of ApplyAfterLoad are left out after an error.
    ApplyLoadedRecord(rec);
    // The clock is replaced only if its value in the record changed; otherwise the running clock
    // object is left alone.
    if (rec.timePacketClockLocal != clockBefore)
        m_timePacketClock = CTimePacketClock::FromLocal(rec.timePacketClockLocal);
    if (rc != kArchiveOk) return rc;
    ApplyAfterLoad();
    return kArchiveOk;
}

void CInstrument::ApplyAfterLoad() {
    using orbitrax::OptionBoard;
    // The marker is optional wiring, so it is tested before the call.
    if (m_s.m_pcrStressOn && m_markStressPid) m_markStressPid(m_s.m_pcrStressPid, m_s.m_pcrStressPid2);
    if (m_s.m_recordMode) {
        const TriggerEdge edge = m_s.m_externalStartStop;
        // An edge other than Rising or Falling disarms the trigger. In Play mode the trigger is
        // not touched.
        m_engine->ArmExternalTrigger(edge == TriggerEdge::Rising || edge == TriggerEdge::Falling ? edge
                                                                                                  : TriggerEdge::Off);
    }
    // With no option board the preset's choice of record input cannot stand, so SPI is forced.
    if (m_optionBoard == OptionBoard::None) m_s.m_recordFromSpi = true;
    // A preset stored with LVDS is loaded as ECL on this board; other levels pass unchanged.
    if (m_optionBoard == OptionBoard::BncIf && m_s.m_level == orbitrax::SignalLevel::Lvds)
        m_s.m_level = orbitrax::SignalLevel::Ecl;
    switch (m_optionBoard) {
        case OptionBoard::Ieee1394:
            // The engine and the port block are both set to disconnected so that they agree; the
            // playback set-up follows only outside Record mode.
            m_engine->Disconnect1394();
            m_ieee1394.SetConnected(false);
            if (!m_s.m_recordMode) m_engine->Setup1394ForPlay();
            break;
        case OptionBoard::Smpte310m:
            // The value is the one Restore has just put in; the call passes it through the port's
            // setter again rather than changing it.
            m_smpte310m.SetPort310m(m_smpte310m.Port310m());
            break;
        case OptionBoard::IsdbtModulator:
            SendToMainWindow(
                orbitrax::ModulatorChannelMessage{orbitrax::ModulatorChannel::Show, m_modulator.Channel()}.ToMessage());
            break;
        default:
            break;
    }
    // ApplyLoadedRecord only stored the source, so the engine has to be given it here.
    m_engine->ApplyClockSource(m_s.m_clockSource);
    // Kept last: this switch starts the input monitor, which must find the corrected level and
    // input, the trigger and the clock source already in place.
    if (m_s.m_recordMode) SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdRecordMode));
}
