#pragma once
// The instrument: every user setting of play, record and the fitted option interface, the option-port
// blocks, and the run-time state that the engine and the frame report into it. Menus, dialogs, remote
// commands and the engine all go through these operations; none keeps a copy of a setting.
//
// A setter returns 0 or a negative code (InstrumentResult.h) and leaves the settings as they were when it
// refuses. A setter that would disturb a running playback stops it first (the next start takes the new
// value); in Record mode an option-interface change restarts the input monitor and is refused during a
// capture. Every operation runs on the main thread; the remote side reaches it through the main window.
//
// The work is done by parts: the stored settings and their rules (InstrumentSettings), the play side
// (CPlaySide), the record side (CRecordSide), the file names (InstrumentPaths), the option blocks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "orbitrax/app/Archive.h"
#include "orbitrax/app/CFileListRecorder.h"
#include "orbitrax/app/CHwcIsdbTModulator.h"
#include "orbitrax/app/CIeee1394Port.h"
#include "orbitrax/app/CPlaySide.h"
#include "orbitrax/app/CRecordRun.h"
#include "orbitrax/app/CRecordSide.h"
#include "orbitrax/app/CSmpte310mPort.h"
#include "orbitrax/app/CTimePacketClock.h"
#include "orbitrax/app/InstrumentEngine.h"
#include "orbitrax/app/InstrumentResult.h"
#include "orbitrax/app/InstrumentSettings.h"
#include "orbitrax/app/InstrumentState.h"
#include "orbitrax/app/PresetRecord.h"
#include "orbitrax/app/UserInterface.h"
#include "platform/MessageQueue.h"

namespace platform {
class Event;
}

// The remote-control socket's settings, kept in the registry.
struct RemoteSocketSettings {
    int port = 0xC000;
    int txTerm = 2;  // terminator after each reply
    int rxTerm = 0;  // terminator that ends a received message

    bool operator==(const RemoteSocketSettings&) const = default;
};

class CInstrument {
public:
    CInstrument();
    ~CInstrument();
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    // ---- Wiring (each may be left unset: then nothing is shown or driven) ----
    void SetUserInterface(UserInterface* ui) { m_ui = ui ? ui : &m_silentUi; }
    void SetEngine(InstrumentEngine* engine) { m_engine = engine ? engine : &m_nullEngine; }
    void SetMainWindow(platform::MessageQueue* mainWindow) { m_mainWindow = mainWindow; }
    // How the stop-before-change waits between polls (tests make it instant).
    void SetSleep(std::function<void(int ms)> sleep);
    void Sleep(int ms) const { m_sleep(ms); }
    // The tree view's mark of the stressed PCR item, applied by a preset load.
    void SetStressPidMarker(std::function<void(int pid, int pid2)> mark) { m_markStressPid = std::move(mark); }
    UserInterface& Ui() const { return *m_ui; }
    InstrumentEngine& Engine() const { return *m_engine; }

    // ---- The stored settings as a whole ----
    const InstrumentSettings& Settings() const { return m_s; }
    double RateMbps() const { return m_s.RateMbps(); }
    const CTimePacketClock& TimePacketClock() const { return m_timePacketClock; }
    // Every stored field to its default, the option blocks and the file list too; run state untouched.
    void ResetToDefaults();
    // The remote preset reset (WM_PRESET_RESET): out of Record mode (a capture stopped first; kWrongMode if
    // the switch fails, and nothing is reset), a playback stopped, RAM mode off, the defaults, clock source
    // internal, the status panes shown again; then the frame's part (document, tree, lockout window).
    int PresetReset(const std::function<void()>& resetDocumentAndViews = {});
    // The preset record: written always in the newest layout; read in any layout from -1000 up and applied.
    // The load returns 0 or an archive error; the fields read before the failure keep their new values.
    void Serialize(ArchiveWriter& ar) const;
    int Serialize(ArchiveReader& ar);
    PresetRecord CurrentRecord() const;

    // ---- Play side (stop a running playback; some refresh a status pane) ----
    int SetPacketSize(int size);  // IsOutputPacketSize
    int SetRate(uint32_t num, uint32_t den);
    int SetRateMbps(double mbps);
    int SetDefaultRate(uint32_t num, uint32_t den);
    int SetPcrInitial(uint64_t base, uint16_t ext);
    int SetClockSource(orbitrax::ClockSource source);
    int SetEsRateFixed(bool on);
    int SetUpdate(bool on);
    int SetSync(orbitrax::PlaySync sync);
    int SetPsyncOn(bool on);
    int SetPsyncInterval(int bytes);
    int SetDvalidOn(bool on);
    int SetDvalidWidth(int bytes);
    int SetLoop(bool on);
    int SetStartStopPositions(uint64_t start, uint64_t stop);
    int SetPcrStress(const PcrStressSetting& stress);
    int SetExternalReference(ExternalReference select, uint32_t num, uint32_t den);
    int SetRamSource(bool ram);  // allocates or frees the RAM buffer through the engine

    // ---- Record side: the option interface (restarts the input in Record mode, refused in a capture) ----
    int SetLevel(orbitrax::SignalLevel level);
    int SetFormat(DataFormat format);
    int SetClockRising(bool rising);
    int SetTermination(bool on);
    int SetSingleEnded(bool singleEnded);
    int SetExpansionIn(bool on);
    int SetThroughOut(bool on);
    int SetUsePsync(bool on);
    int SetRecordFromSpi(bool spi);
    int SetIgnoreDvalid(bool ignore);
    int SetExternalStartStop(TriggerEdge edge);

    // ---- Other settings ----
    int SetStandard(ts::StreamType standard);  // MPEG2 to ATSC
    int SetNumeric(orbitrax::analysis::NumericFormat numeric);
    int SetOverwrite(bool on);
    int SetAutoPlay(bool on);
    int SetSpiOutput(bool on);
    int SetRecordSizeMB(int mb);         // 1 and up
    int SetTriggerPercent(int percent);  // 0 to 100
    int SetAsiFormat(AsiFormat format);
    int SetPiClock(PiClock piClock);
    int SetPositionFormat(PositionFormat format);
    int SetTargetBySize(bool bySize);
    int SetUnlimited(bool on);
    int SetRecordSeconds(int seconds);  // 0 and up
    // Size and time of the target together, as one derives the other (a size of 0: to be had from the
    // time at the next start). Both 0 and up.
    int SetRecordTarget(int sizeMB, int seconds);
    int SetIsdbtConvert(bool on);
    int SetTimePacketMode(orbitrax::TimePacketMode mode);
    int SetTimePacketClock(CTimePacketClock clock);

    // ---- What the opened data file is (the document sets these when it analyses a file) ----
    void SetPlayStreamType(ts::StreamType type);
    void SetRecordStreamType(ts::StreamType type) { m_recordStreamType = type; }
    void SetIsdbtFile(bool on) { m_s.m_isdbtFile = on; }
    void SetDefaultPacketSize(int size) { m_s.m_defaultPacketSize = size; }
    void SetPositionUnit(PositionUnit unit);
    void SetLastPos(uint64_t last) { m_s.m_lastPos = last; }
    ts::StreamType PlayStreamType() const { return m_playStreamType; }
    ts::StreamType RecordStreamType() const { return m_recordStreamType; }
    // Record mode's status panes: what the status timer last found of the input (no signal at all, or the
    // unit size the monitor is synchronised to, 0 while it has none).
    void SetRecordInputShown(bool noSignal, uint32_t packetSize) {
        m_recordNoSignal = noSignal;
        m_recordPacketSize = packetSize;
    }
    bool RecordNoSignal() const { return m_recordNoSignal; }
    uint32_t RecordPacketSize() const { return m_recordPacketSize; }

    // ---- Modes and run state ----
    // The frame's mode switch has done the work; the stored m_recordMode follows.
    void SetRecordMode(bool record);
    void SetSystemMode(::SystemMode mode);
    // The mode the frame has switched to. A preset load stores the record's m_recordMode before it asks the
    // frame for the Record-mode switch, so the switch goes by SystemMode(), not IsRecordMode().
    ::SystemMode SystemMode() const { return m_systemMode; }
    bool IsRecordMode() const { return m_s.m_recordMode; }
    ::RunState RunState() const;
    // The run thread: the play thread in Play mode, the record or monitor thread in Record mode.
    void SetRunThreadRunning(bool running) { m_runThread = running; }
    bool IsRunThreadRunning() const { return m_runThread; }
    void SetRecording(bool on) { m_recording = on; }
    bool IsRecording() const { return m_recording; }
    // A run starts (run-done reset) or ends (run-done set).
    void RunStarted();
    void RunEnded();
    platform::Event& RunDone() const { return *m_runDone; }
    // Remote wait for completion: without limit, but only for a capture or a playback without loop;
    // otherwise returns at once.
    void WaitForCompletion();
    // 0, or kSystemJustStarted while the system has run 100 seconds or less; once passed, never looks again.
    int CheckSystemUptime();

    // ---- Loop-record mode: the file-list runs, all started by the remote side ----
    bool IsFileListMode() const { return m_systemMode == ::SystemMode::FileList; }
    // Into loop-record mode: a running input monitor stops, since the file-list record reads the record
    // pump itself. 0, or kCaptureIsRunning while a playback or a capture runs.
    int EnterFileListMode();
    // Out of it: its runs stop and the mode the instrument was in comes back (Record mode through the
    // main window, which starts the input monitor again).
    void LeaveFileListMode();
    // The card configured for record and the file-list record thread started at the record start: 0,
    // kInstrumentRefused without a ready list, or the engine's code.
    int StartFileListRecord();
    void StopFileListRecord();
    // Started and not yet stopped (a run that failed stays started until its end message is handled).
    bool FileListRecordStarted() const { return m_fileListRecording; }
    // A file-list record or play goes on.
    bool FileListRunning() const;
    // A capture or a file-list record runs: the record settings stay as they are.
    bool RecordBusy() const { return m_recording || m_fileListRecording; }

    // ---- Playback (main thread) ----
    // Prepares the engine from the settings and the file's facts and starts the play thread: 0, or
    // kNoDataFile, kRamBufferTooSmall, a card set-up code or a start code of the engine.
    int StartPlay(const PlayFileFacts& facts) { return m_play.Start(facts); }
    // Ends a pause, stops the thread and waits for it; the RAM copy's state follows the engine; run-done set.
    int StopPlay() { return m_play.Stop(); }
    // Toggle; true when paused afterwards.
    bool PausePlay() { return m_play.Pause(); }
    bool IsPaused() const { return m_play.Paused(); }
    // The settings a start would hand the engine (0, or the same refusals as StartPlay before the card).
    int BuildPlaySettings(const PlayFileFacts& facts, orbitrax::PlaySettings& out,
                          orbitrax::PlayModeSettings& mode) const {
        return m_play.Build(facts, out, mode);
    }
    // The RAM copy must be loaded from the file again before the next RAM-mode playback.
    bool RamReload() const { return m_play.RamReload(); }
    void SetRamReload(bool reload) { m_play.SetRamReload(reload); }
    uint64_t PlayCount() const { return m_play.PlayCount(); }

    // ---- Files and folders ----
    // The data file in use; its folder becomes the data folder.
    void SetCurrentFile(const std::string& path);
    const std::string& CurrentFile() const { return m_currentFile; }
    // A preset just loaded or saved: its folder becomes the preset folder.
    void SetPresetFile(const std::string& path);
    // A remote client's name, as a path in the data (or preset) folder unless it names a drive.
    std::string ResolveRemoteDataFile(std::string_view name) const;
    std::string ResolveRemotePresetFile(std::string_view name) const;
    // Free bytes on the drive of the data folder; 0 (after an error box) when it names no drive.
    uint64_t DataDriveFreeSpace() const;

    // ---- Option board, option blocks and the file list ----
    orbitrax::OptionBoard OptionBoard() const { return m_optionBoard; }
    const char* OptionBoardName() const { return orbitrax::OptionBoardName(m_optionBoard); }
    void SetOptionBoard(orbitrax::OptionBoard board);  // a value outside the boards is no board
    bool Is310mPortMode() const;
    CIeee1394Port& Ieee1394() { return m_ieee1394; }
    CSmpte310mPort& Smpte310m() { return m_smpte310m; }
    CHwcIsdbTModulator& Modulator() { return m_modulator; }
    CFileListRecorder& FileList() { return m_fileList; }
    CRecordRun& RecordRun() { return m_recordRun; }  // Record mode's monitor and captures
    const CIeee1394Port& Ieee1394() const { return m_ieee1394; }
    const CSmpte310mPort& Smpte310m() const { return m_smpte310m; }
    const CHwcIsdbTModulator& Modulator() const { return m_modulator; }
    const CFileListRecorder& FileList() const { return m_fileList; }

    // ---- Remote-control socket (from the registry, back to it at exit) ----
    const RemoteSocketSettings& RemoteSocket() const { return m_socket; }
    void SetRemoteSocket(const RemoteSocketSettings& socket) { m_socket = socket; }
    // The remote side's local lockout (not stored); the data and preset folders a remote client names.
    void SetRemoteLockout(bool on) { m_remoteLockout = on; }
    bool RemoteLockout() const { return m_remoteLockout; }
    void SetDataFolder(const std::string& folder) { m_s.m_dataFolder = folder; }
    void SetPresetFolder(const std::string& folder) { m_s.m_presetFolder = folder; }

    // ---- For the document, the engine hooks and the option blocks ----
    // In Play mode: asks the main window to stop a running playback and waits (100 ms polls, at most 50)
    // for the run thread to end.
    void StopPlayForChange();
    // Applies a change of the option-interface fields: in Record mode refused during a capture (error
    // beep, kInstrumentRefused), else the input monitor is restarted with it, and the old values come back
    // if that fails.
    int ChangeRecordSide(const std::function<void()>& change) { return m_record.Change(change); }
    // Before a capture or input start on the Univ I/F: LVDS needs differential receive, a serial format
    // needs termination.
    void PrepareOptionInputStart() { m_record.PrepareInputStart(); }
    // The SMPTE 310M port's switch: the VSB rate, 188-byte packets, TS sync, set without the port checks.
    int Enter310mPort();
    void RefreshPane(orbitrax::StatusPane pane);
    // A message to the main window (a send returns 0 when there is none).
    intptr_t SendToMainWindow(const platform::Message& message);
    void PostToMainWindow(const platform::Message& message);

private:
    friend class CRecordSide;  // changes the option-interface fields it guards

    int PlaySideChanged();
    void ApplyLoadedRecord(const PresetRecord& rec);
    void ApplyModeAndSource(PresetRecord& rec);
    void ApplyAfterLoad();

    InstrumentSettings m_s;
    CTimePacketClock m_timePacketClock;
    CIeee1394Port m_ieee1394;
    CSmpte310mPort m_smpte310m;
    CHwcIsdbTModulator m_modulator;
    CFileListRecorder m_fileList;
    RemoteSocketSettings m_socket;
    CPlaySide m_play;
    CRecordSide m_record;
    CRecordRun m_recordRun{*this};

    // Run-time state, never stored.
    std::shared_ptr<platform::Event> m_runDone;
    std::atomic<bool> m_runThread{false};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_fileListRecording{false};
    orbitrax::OptionBoard m_optionBoard = orbitrax::OptionBoard::None;
    ::SystemMode m_systemMode = ::SystemMode::Play;
    ts::StreamType m_playStreamType = ts::StreamType::Arib;
    ts::StreamType m_recordStreamType = ts::StreamType::Arib;
    bool m_recordNoSignal = false;
    uint32_t m_recordPacketSize = 0;
    std::string m_currentFile;
    bool m_uptimePassed = false;
    bool m_remoteLockout = false;

    SilentUserInterface m_silentUi;
    NullInstrumentEngine m_nullEngine;
    UserInterface* m_ui = &m_silentUi;
    InstrumentEngine* m_engine = &m_nullEngine;
    platform::MessageQueue* m_mainWindow = nullptr;
    std::function<void(int)> m_sleep;
    std::function<void(int, int)> m_markStressPid;
};
