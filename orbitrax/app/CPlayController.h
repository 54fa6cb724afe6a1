#pragma once
// The main frame's play side: the Play and Stop keys, the remote run control of playback, the engine's
// messages about a playback (empty output buffer, end with a result, new pass, phase), the play lamp,
// the run-status bar's state with its one-second tick, and the clock-lock check while update is on.

#include <cstdint>
#include <functional>
#include <string>

#include "orbitrax/app/CFrameFace.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/RunStatus.h"
#include "orbitrax/app/UserInterface.h"
#include "platform/MessageQueue.h"

class CFrameController;


constexpr char kWaitForWindows[] =
    "Please wait for a finish of \"Windows\" initialization on background.\n (Approx. %lus remaining)";
constexpr char kSelectFile[] = "Please select a file.";
constexpr char kTooLargeForRam[] = "The file size is too large for RAM mode.\nPlease set Start/Stop positions.";
constexpr char kStartError[] = "Start error";
constexpr char kOutputBufferEmpty[] = "Error: Output Buffer Empty.";
constexpr char kPllUnlocked[] = "PLL state is unlocked.\nPlease set 'Update' Mode to OFF.";

class CPlayController {
public:
    static constexpr uintptr_t kRunStatusTimer = 2;

    struct Hooks {
        std::function<PlayFileFacts()> fileFacts;            // the opened data file's facts
        std::function<uint64_t()> uptimeSeconds;             // seconds since the system started
        std::function<void(const std::string&)> remoteError;  // a result of a remotely started run
    };

    CPlayController(CInstrument& instrument, UserInterface& ui, CFrameFace& face, platform::MessageQueue& window,
                    CFrameController& frame, Hooks hooks);

    // True when the message was the play side's (and has been handled).
    bool Handle(const platform::Message& message, intptr_t& result);

    void OnPlayKey();
    void OnStopKey();
    // 0 or the start's code; the origin decides where its errors go.
    int StartPlayback(bool remote);
    void StopPlayback();
    void OnEngineEvent(orbitrax::EngineEventMessage event);
    void OnTick();

    const RunStatus& Status() const { return m_status; }
    bool RemoteRun() const { return m_remote; }

    // A run's error: in a box, or to the remote side when the run was started remotely.
    void ShowError(const std::string& text);

private:
    void SetPhaseIcons(int phase);
    void Publish() { m_face.ShowRunStatus(m_status); }

    CInstrument& m_instrument;
    UserInterface& m_ui;
    CFrameFace& m_face;
    platform::MessageQueue& m_window;
    CFrameController& m_frame;
    Hooks m_hooks;
    RunStatus m_status;
    int m_elapsed = 0;
    int m_phase = 1;
    uint64_t m_total = 0;
    bool m_remote = false;
    bool m_emptyShown = false;
};
