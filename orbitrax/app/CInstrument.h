#pragma once
// The instrument's settings and control state: every user setting of play, record and the fitted option
// interface, the option-port blocks, and the run-time state that the engine and the frame report into
// it. Menus, dialogs, remote commands and the engine all go through these operations; none keeps a copy.
//
// A setter returns 0 or a negative code and leaves the settings as they were when it refuses. A setter
// that would disturb a running playback stops it first (the next start takes the new value); in Record
// mode an option-interface change restarts the input monitor and is refused during a capture.

#include <array>
#include <atomic>
#include <vector>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "orbitrax/app/Archive.h"
#include "orbitrax/app/CFileListRecorder.h"
#include "orbitrax/app/CHwcIsdbTModulator.h"
#include "orbitrax/app/CIeee1394Port.h"
#include "orbitrax/app/CSmpte310mPort.h"
#include "orbitrax/app/CTimePacketClock.h"
#include "orbitrax/app/InstrumentEngine.h"
#include "orbitrax/app/InstrumentSettings.h"
#include "orbitrax/app/PresetRecord.h"
#include "orbitrax/app/UserInterface.h"

namespace platform {
class Event;
class MessageQueue;
}  // namespace platform

// Result codes of the instrument's operations (their texts belong to the frame).
enum InstrumentResult : int {
    kInstrumentOk = 0,
    kInstrumentRefused = -1,  // capture running, no option board, input restart failed, bad value
    kNotAllowedIn310mPort = -23990,
    kNo1394NodeSelected = -24000,
    kWrongMode = -32749,
    kCaptureIsRunning = -32753,
    kSystemJustStarted = -32754,
    kRamBufferTooSmall = -32755,
    kNoDataFile = -32756,
};

// What the opened data file tells a playback (from the document's analysis).
struct PlayFileFacts {
    int64_t fileSize = 0;
    int64_t headerOffset = 0;
    int filePacketSize = 188;
    uint32_t isdbtFrameLength = 0;  // packets of one OFDM frame; 0 when not ISDB-T
    bool isdbTsb = false;
    std::vector<orbitrax::PlayPcrPid> pcrPids;
    std::array<uint16_t, 8192> entryOfPid{};
    PlayFileFacts() { entryOfPid.fill(orbitrax::kNoPcrEntry); }
};

// An IEEE 1394 card operation that failed with its code n.
constexpr int Ieee1394CardError(int n) {
    return n - 25000;
}

// Option boards as stored in m_optionBoard (the card library's numbering).
enum OptionBoardId : int {
    kBoardNone = 0,
    kBoardAsi = 1,
    kBoardUnivIf = 2,
    kBoardBncIf = 3,
    kBoardDhei = 4,
    kBoardIeee1394 = 5,
    kBoardIsdbTModulator = 6,
    kBoardSmpte310m = 7,
};

// System modes reported by the mode query.
enum SystemMode : int { kModePlay = 0, kModeRecord = 1, kModeFileList = 2 };

// Run states: Play mode 1 while playing; Record mode 3 while capturing, 2 while the monitor runs.
enum RunState : int { kRunIdle = 0, kRunPlaying = 1, kRunMonitoring = 2, kRunCapturing = 3 };

const char* StreamTypeName(int type, std::string& scratch);  // "#%d" for an unknown type
const char* OptionBoardName(int board);

class CInstrument {
public:
    CInstrument();
    ~CInstrument();
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    // Wiring (set before use; each may be left unset, and then nothing is shown or driven).
    void SetUserInterface(UserInterface* ui) { m_ui = ui ? ui : &m_silentUi; }
    void SetEngine(InstrumentEngine* engine) { m_engine = engine ? engine : &m_nullEngine; }
    void SetMainWindow(platform::MessageQueue* mainWindow) { m_mainWindow = mainWindow; }
    // How the stop-before-change waits between polls (tests make it instant).
    void SetSleep(std::function<void(int ms)> sleep);
    // The tree view's mark of the stressed PCR item, applied by a preset load.
    void SetStressPidMarker(std::function<void(int pid, int pid2)> mark) {
        m_markStressPid = std::move(mark);
    }
    UserInterface& Ui() const { return *m_ui; }
    InstrumentEngine& Engine() const { return *m_engine; }

    // Every stored field to its default, the option blocks and the file list too; run state untouched.
    void ResetToDefaults();
    // The remote preset reset (WM_PRESET_RESET): out of Record mode (a capture stopped first; -32749 if
    // the switch fails, and nothing is reset), a playback stopped, RAM mode off, the defaults, clock
    // source 0, the status panes shown again; then the frame's part (document, tree, lockout window).
    int PresetReset(const std::function<void()>& resetDocumentAndViews = {});

    // Preset record: write always the newest layout; read any layout from -1000 up and apply it. The
    // load returns 0 or an archive error; the fields read before the failure keep their new values.
    void Serialize(ArchiveWriter& ar) const;
    int Serialize(ArchiveReader& ar);
    PresetRecord CurrentRecord() const;

    // ---- Queries ----
    const InstrumentSettings& Settings() const { return m_s; }
    double RateMbps() const;
    int OptionBoard() const { return m_optionBoard; }
    const char* OptionBoardName() const { return ::OptionBoardName(m_optionBoard); }
    bool Is310mPortMode() const;
    int RunState() const;
    // The mode the frame has switched to. A preset load stores the record's m_recordMode before it
    // asks the frame for the Record-mode switch, so the switch goes by SystemMode(), not IsRecordMode().
    int SystemMode() const { return m_systemMode; }
    bool IsRecordMode() const { return m_s.m_recordMode != 0; }
    const CTimePacketClock& TimePacketClock() const { return m_timePacketClock; }
    int PlayStreamType() const { return m_playStreamType; }
    int RecordStreamType() const { return m_recordStreamType; }
    const std::string& CurrentFile() const { return m_currentFile; }
    bool RamReload() const { return m_ramReload; }
    uint64_t PlayCount() const { return m_playCount; }

    // ---- Play-side setters (stop a running playback; some refresh a status pane) ----
    int SetPacketSize(int size);  // 188, 204, 208, 0 (Non TS), 192 (PartialTS)
    static bool ValidPacketSize(int size);
    int SetRate(uint32_t num, uint32_t den);
    int SetRateMbps(double mbps);
    int SetDefaultRate(uint32_t num, uint32_t den);
    int SetPcrInitial(uint64_t base, uint16_t ext);
    int SetClockSource(int source);
    int SetEsRateFixed(bool on);
    int SetUpdate(bool on);
    int SetSync(int sync);
    int SetPsyncOn(bool on);
    int SetPsyncInterval(int bytes);
    int SetDvalidOn(bool on);
    int SetDvalidWidth(int bytes);
    int SetLoop(bool on);
    int SetStartStopPositions(uint64_t start, uint64_t stop);
    struct PcrStress {
        bool on = false;
        int pid = -1;
        int pid2 = -1;
        int pattern = 0;  // 0 sine .. 6 offset
        int32_t amplitude = 0;
        int32_t period = 100;
        int32_t pulseWidth = 50;
    };
    int SetPcrStress(const PcrStress& stress);
    int SetExternalReference(int select, uint32_t num, uint32_t den);

    // ---- Record-side setters (restart the input in Record mode, refused during a capture) ----
    int SetLevel(int level);    // 6 ECL, 7 TTL, 8 LVDS
    int SetFormat(int format);  // 9 parallel, 10 serial
    int SetClockRising(bool rising);
    int SetTermination(bool on);
    int SetSingleEnded(bool singleEnded);
    int SetExpansionIn(bool on);
    int SetThroughOut(bool on);
    int SetUsePsync(bool on);
    int SetRecordFromSpi(bool spi);
    int SetIgnoreDvalid(bool ignore);
    int SetExternalStartStop(int edge);  // 0 off, 1 rising, 2 falling

    // ---- Other settings ----
    int SetStandard(int standard);  // 0..3
    int SetNumeric(int numeric);    // 0 decimal, 1 hexadecimal, 2 octal
    int SetOverwrite(bool on);
    int SetAutoPlay(bool on);
    int SetSpiOutput(bool on);
    int SetRecordSizeMB(int mb);
    int SetTriggerPercent(int percent);  // 0..100
    int SetAsiFormat(int format);        // 11 byte, 12 packet
    int SetPiClock(int piClock);         // 18..21
    int SetPositionFormat(int format);   // 0 time, 1 packets
    int SetTargetBySize(bool bySize);
    int SetUnlimited(bool on);
    int SetRecordSeconds(int seconds);
    int SetIsdbtConvert(bool on);
    int SetTimePacketMode(int mode);  // 0 stream, 1 now, 2 user
    int SetTimePacketClock(CTimePacketClock clock);
    int SetRamSource(bool ram);       // allocates or frees the RAM buffer through the engine
    void SetRecordMode(bool record);  // the frame's mode switch has done the work
    void SetSystemMode(int mode);

    // Results of the file analysis (the document sets them when a file is opened).
    void SetPlayStreamType(int type);
    void SetRecordStreamType(int type);
    void SetIsdbtFile(bool on) { m_s.m_isdbtFile = on ? 1 : 0; }
    void SetDefaultPacketSize(int size) { m_s.m_defaultPacketSize = size; }
    void SetPositionUnit(int unit);
    void SetLastPos(uint64_t last) { m_s.m_lastPos = last; }
    void SetPlayCount(uint64_t count) { m_playCount = count; }
    void SetRamReload(bool reload) { m_ramReload = reload; }

    // ---- Run-time state that the engine and the frame report ----
    void SetOptionBoard(int board);  // a value outside 0..7 becomes 0
    void SetRunThreadRunning(bool running) { m_runThread = running; }
    bool IsRunThreadRunning() const { return m_runThread; }
    void SetRecording(bool on) { m_recording = on; }
    bool IsRecording() const { return m_recording; }
    void SetPaused(bool on) { m_paused = on; }
    bool IsPaused() const { return m_paused; }
    // A run starts (run-done reset) or ends (run-done set).
    void RunStarted();
    void RunEnded();
    platform::Event& RunDone() const { return *m_runDone; }
    // Remote wait for completion: waits without limit, but only for a capture or a playback without
    // loop; otherwise returns at once.
    void WaitForCompletion();
    // 0, or -32754 while the system has run 100 seconds or less; once passed, never looks again.
    int CheckSystemUptime();

    // ---- Playback (main thread) ----
    // Prepares the engine from the settings and the file's facts and starts the play thread: 0, or
    // kNoDataFile, kRamBufferTooSmall, a card set-up code or a start code of the engine.
    int StartPlay(const PlayFileFacts& facts);
    // Ends a pause, stops the thread and waits for it; m_ramReload follows the engine; run-done is set.
    int StopPlay();
    // Toggle; returns true when paused afterwards.
    bool PausePlay();
    // The settings a start would hand the engine (0, or the same refusals as StartPlay before the card).
    int BuildPlaySettings(const PlayFileFacts& facts, orbitrax::PlaySettings& out,
                          orbitrax::PlayModeSettings& mode) const;

    // ---- Files and folders ----
    // The data file in use; its folder becomes the data folder.
    void SetCurrentFile(const std::string& path);
    // A preset just loaded or saved: its folder becomes the preset folder.
    void SetPresetFile(const std::string& path);
    std::string ResolveRemoteDataFile(std::string_view name) const;
    std::string ResolveRemotePresetFile(std::string_view name) const;
    // Free bytes on the drive of the data folder; 0 (after an error box) when it names no drive.
    uint64_t DataDriveFreeSpace() const;

    // ---- Option blocks and the file list ----
    CIeee1394Port& Ieee1394() { return m_ieee1394; }
    CSmpte310mPort& Smpte310m() { return m_smpte310m; }
    CHwcIsdbTModulator& Modulator() { return m_modulator; }
    CFileListRecorder& FileList() { return m_fileList; }
    const CIeee1394Port& Ieee1394() const { return m_ieee1394; }
    const CSmpte310mPort& Smpte310m() const { return m_smpte310m; }
    const CHwcIsdbTModulator& Modulator() const { return m_modulator; }

    // Remote-control socket settings (from the registry).
    int m_socketPort = 0xC000;
    int m_txTerm = 2;
    int m_rxTerm = 0;

    // ---- For the option blocks ----
    // In Play mode: asks the main window to stop a running playback and waits (100 ms polls, at most
    // 50) for the run thread to end.
    void StopPlayForChange();
    // Applies a change of the option-interface fields: in Record mode refused during a capture (error
    // beep, -1), else the input monitor is restarted with it, and the old values come back if that fails.
    int ChangeRecordSide(const std::function<void()>& change);
    // The SMPTE 310M port's switch: the VSB rate, 188-byte packets, TS sync, set without the port checks.
    int Enter310mPort();
    // Before a capture or input start on the Univ I/F: LVDS needs differential receive, a serial
    // format needs termination.
    void PrepareOptionInputStart();
    void RefreshPane(orbitrax::StatusPane pane);
    // Sends a menu command or a message to the main window (0 when there is none).
    intptr_t SendToMainWindow(const platform::Message& message);
    void PostToMainWindow(const platform::Message& message);

private:
    struct RecordSideValues;
    RecordSideValues SaveRecordSide() const;
    void RestoreRecordSide(const RecordSideValues& v);
    int PlaySideChanged();
    bool UnivIfRecordQuestions(int& level, int& format, int& termination, int& singleEnded);
    void ApplyLoadedRecord(const PresetRecord& rec);
    void ApplyAfterLoad();
    void ApplyModeAndSource(PresetRecord& rec);

    InstrumentSettings m_s;
    CTimePacketClock m_timePacketClock;
    CIeee1394Port m_ieee1394;
    CSmpte310mPort m_smpte310m;
    CHwcIsdbTModulator m_modulator;
    CFileListRecorder m_fileList;

    // Run-time state, never stored.
    std::shared_ptr<platform::Event> m_runDone;
    std::atomic<bool> m_runThread{false};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_paused{false};
    bool m_ramReload = true;
    int m_optionBoard = kBoardNone;
    int m_systemMode = kModePlay;
    int16_t m_playStreamType = kStreamArib;
    int16_t m_recordStreamType = kStreamArib;
    std::string m_currentFile;
    uint64_t m_playCount = 0;
    bool m_uptimePassed = false;

    SilentUserInterface m_silentUi;
    NullInstrumentEngine m_nullEngine;
    UserInterface* m_ui = &m_silentUi;
    InstrumentEngine* m_engine = &m_nullEngine;
    platform::MessageQueue* m_mainWindow = nullptr;
    std::function<void(int)> m_sleep;
    std::function<void(int, int)> m_markStressPid;
};
