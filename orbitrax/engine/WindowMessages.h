#pragma once
// Every message the instrument's main window receives (and the one it posts to the front-panel program),
// listed once so that no number is taken twice: the window messages WM_USER + n, numbered as the
// instrument has always numbered them; the codes that travel in their wParam; the menu command ids that
// other parts send as WM_COMMAND; and a typed maker and reader for each payload. Worker threads post or
// send these; only the main thread handles them.
//
// It lives at the engine, the lowest layer that sends any of them (the engine events of its threads).

#include <cstdint>
#include <string>

#include "platform/MessageQueue.h"

namespace orbitrax {

// ---- Window messages (WM_USER + n) ----
constexpr uint32_t WM_PANEL_LED = platform::WM_USER + 1;     // to the front panel: PanelLampMessage
constexpr uint32_t WM_ENGINE_ERROR = platform::WM_USER + 2;  // EngineEventMessage
constexpr uint32_t WM_STATUS_UPDATE = platform::WM_USER + 3;  // StatusUpdateMessage
constexpr uint32_t WM_REMOTE_OPEN_FILE = platform::WM_USER + 4;    // PathMessage: open a data file
constexpr uint32_t WM_REMOTE_LOAD_PRESET = platform::WM_USER + 5;  // PathMessage: load a preset
constexpr uint32_t WM_REMOTE_RECORD_FILE = platform::WM_USER + 6;  // PathMessage: set the record file
constexpr uint32_t WM_REMOTE_SAVE_PRESET = platform::WM_USER + 7;  // PathMessage: save a preset
constexpr uint32_t WM_SHOW_RESULT = platform::WM_USER + 8;         // wParam: a result code whose text is shown
constexpr uint32_t WM_PRESET_RESET = platform::WM_USER + 9;        // no payload
constexpr uint32_t WM_REMOTE_LOCKOUT = platform::WM_USER + 10;     // wParam 1 show, 0 hide the lockout window
constexpr uint32_t WM_REMOTE_NOTIFY = platform::WM_USER + 11;      // RemoteNotifyMessage
constexpr uint32_t WM_REMOTE_RUN = platform::WM_USER + 12;         // RemoteRunMessage
constexpr uint32_t WM_MODULATOR_CHANNEL = platform::WM_USER + 13;  // ModulatorChannelMessage

// ---- Menu commands (WM_COMMAND wParam) that other parts send or post ----
constexpr uintptr_t kCmdRecordMode = 32775;
constexpr uintptr_t kCmdPacket188 = 32776;
constexpr uintptr_t kCmdPacket204 = 32777;
constexpr uintptr_t kCmdPacket208 = 32778;
constexpr uintptr_t kCmdPlay = 32808;
constexpr uintptr_t kCmdMinimize = 32811;
constexpr uintptr_t kCmdStop = 32812;
constexpr uintptr_t kCmdRecord = 32813;
constexpr uintptr_t kCmdPlayMode = 32825;
constexpr uintptr_t kCmdShutdown = 32851;
constexpr uintptr_t kCmdPacketNonTs = 32854;
constexpr uintptr_t kCmdExit = 32861;
// The commands that open the instrument's dialogs.
constexpr uintptr_t kCmdClock = 32779;
constexpr uintptr_t kCmdPcrInitial = 32782;
constexpr uintptr_t kCmdOther = 32810;
constexpr uintptr_t kCmdTarget = 32819;
constexpr uintptr_t kCmdStatus = 32827;
constexpr uintptr_t kCmdSyncNonTs = 32853;
constexpr uintptr_t kCmdTimer = 32855;
constexpr uintptr_t kCmdStartStop = 32856;
constexpr uintptr_t kCmdPcrAccuracy = 32860;
constexpr uintptr_t kCmdIsdbtInformation = 32864;
constexpr uintptr_t kCmdCommunication = 32874;
constexpr uintptr_t kCmdPtoPConnect = 32875;
constexpr uintptr_t kCmdTunerConnect = 32876;
constexpr uintptr_t kCmdProbe = 32877;
constexpr uintptr_t kCmdRfParameter = 32896;
constexpr uintptr_t kCmdCalibration = 32897;
constexpr uintptr_t kCmdRfClockSource = 32912;
constexpr uintptr_t kCmdModulatorChannel = 1206;  // the modulator bar's channel number

inline platform::Message CommandMessage(uintptr_t command) { return {platform::WM_COMMAND, command, 0}; }

// ---- WM_ENGINE_ERROR: what the engine and the hardware event monitor report ----
enum class EngineEvent : uintptr_t {
    RecordFifoFull = 0,
    PlayFifoEmpty = 1,
    NoSignal = 2,           // Record mode: no input
    CaptureEnded = 3,       // sent
    RunEnded = 4,           // sent; value: the run's result code
    NewPass = 5,            // value: passes completed
    CaptureWritten = 6,
    ExternalStartStop = 7,  // the external start/stop input
    Ieee1394BusEvent = 8,   // sent
    Phase = 9,              // value: PlayPhase, or a record phase
    Modulator = 10,         // sent; value: the modulator's event
};
struct EngineEventMessage {
    EngineEvent event = EngineEvent::RecordFifoFull;
    intptr_t value = 0;

    platform::Message ToMessage() const { return {WM_ENGINE_ERROR, static_cast<uintptr_t>(event), value}; }
    static EngineEventMessage From(const platform::Message& m) { return {static_cast<EngineEvent>(m.wParam), m.lParam}; }
};

// ---- WM_STATUS_UPDATE: the status-bar pane to show again ----
enum StatusPane : int {
    kPaneStreamType = 0,
    kPanePacketSize = 1,
    kPaneClockSource = 2,
    kPaneRate = 3,
    kPaneRamBuffer = 4,  // the mode icon and the RAM buffer's size
};
struct StatusUpdateMessage {
    StatusPane pane = kPaneStreamType;

    platform::Message ToMessage() const { return {WM_STATUS_UPDATE, static_cast<uintptr_t>(pane), 0}; }
    static StatusUpdateMessage From(const platform::Message& m) { return {static_cast<StatusPane>(m.wParam)}; }
};

// ---- WM_PANEL_LED, posted (never sent) to the front-panel program ----
enum class Lamp : int { Play = 0, Record = 1 };
enum class LampState : int { Dark = 0, Lit = 1, Blinking = 2 };
struct PanelLampMessage {
    Lamp lamp = Lamp::Play;
    LampState state = LampState::Dark;

    platform::Message ToMessage() const {
        return {WM_PANEL_LED, static_cast<uintptr_t>(lamp), static_cast<intptr_t>(state)};
    }
    static PanelLampMessage From(const platform::Message& m) {
        return {static_cast<Lamp>(m.wParam), static_cast<LampState>(m.lParam)};
    }
};

// ---- WM_REMOTE_OPEN_FILE .. WM_REMOTE_SAVE_PRESET: a path, sent so that it outlives the handling ----
struct PathMessage {
    uint32_t msg = WM_REMOTE_OPEN_FILE;
    const std::string* path = nullptr;

    platform::Message ToMessage() const { return {msg, reinterpret_cast<uintptr_t>(path), 0}; }
    static PathMessage From(const platform::Message& m) {
        return {m.msg, reinterpret_cast<const std::string*>(m.wParam)};
    }
};

// ---- WM_REMOTE_NOTIFY ----
enum class RemoteNotify : uintptr_t {
    Connection = 0,  // value 1: a client connected, 0: it has gone
    Restart = 1,     // restart the remote-control subsystem with the current socket settings
    StressPid = 2,   // mark the PCR stress PID in the tree (or switch the stress off)
};
struct RemoteNotifyMessage {
    RemoteNotify what = RemoteNotify::Connection;
    intptr_t value = 0;

    platform::Message ToMessage() const { return {WM_REMOTE_NOTIFY, static_cast<uintptr_t>(what), value}; }
    static RemoteNotifyMessage From(const platform::Message& m) { return {static_cast<RemoteNotify>(m.wParam), m.lParam}; }
};

// ---- WM_REMOTE_RUN: a run started or stopped on the remote side's behalf (sent) ----
enum class RemoteRun : uintptr_t { StartPlay = 3, StopPlay = 4, StartCapture = 5, StopCapture = 6 };
struct RemoteRunMessage {
    RemoteRun run = RemoteRun::StartPlay;

    platform::Message ToMessage() const { return {WM_REMOTE_RUN, static_cast<uintptr_t>(run), 0}; }
    static RemoteRunMessage From(const platform::Message& m) { return {static_cast<RemoteRun>(m.wParam)}; }
};

// ---- WM_MODULATOR_CHANNEL ----
enum class ModulatorChannel : uintptr_t {
    Show = 0,     // show the UHF channel (value) in the modulator bar
    Forward = 2,  // hand the value on to the modulator block
};
struct ModulatorChannelMessage {
    ModulatorChannel what = ModulatorChannel::Show;
    intptr_t value = 0;

    platform::Message ToMessage() const { return {WM_MODULATOR_CHANNEL, static_cast<uintptr_t>(what), value}; }
    static ModulatorChannelMessage From(const platform::Message& m) {
        return {static_cast<ModulatorChannel>(m.wParam), m.lParam};
    }
};

}  // namespace orbitrax
