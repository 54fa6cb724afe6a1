#pragma once
// The main frame's record side: the mode switches (Record 32775, and Play 32825 out of Record mode), the
// Record key (start, trigger, size from time) and the Stop key in Record mode, the remote run control of
// captures, the engine's messages about the input and a capture (codes 0, 2, 3, 4, 6, 7, 9), the record
// lamp (blinking while the capture waits for its trigger, lit once triggered), the run-status bar, and
// the status timer that shows the measured input rate and notices when the input has gone.

#include <cstdint>
#include <functional>
#include <string>

#include "orbitrax/app/CFrameFace.h"
#include "orbitrax/app/RunStatus.h"
#include "orbitrax/app/UserInterface.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/MessageQueue.h"

class CInstrument;
class CFrameController;

constexpr char kInputBufferFull[] = "Error: Input Buffer Full.";
constexpr char kNoSignal[] = "No Signal.";
constexpr char kNoSignalItem[] = "No Signal";  // the tree's single item while there is no input

class CRecordController {
public:
    static constexpr uintptr_t kStatusTimer = 3;
    static constexpr int kStatusIntervalMs = 2000;

    struct Hooks {
        std::function<uint64_t()> uptimeSeconds;
        std::function<void()> stopPlayback;                   // the play side's stop
        std::function<void()> reopenDataFile;                 // entering Play mode
        std::function<void(const std::string&)> remoteError;  // a result of a remotely started capture
    };

    CRecordController(CInstrument& instrument, UserInterface& ui, CFrameFace& face, platform::MessageQueue& window,
                      CFrameController& frame, Hooks hooks);

    // True when the message was the record side's (and has been handled).
    bool Handle(const platform::Message& message, intptr_t& result);

    // 0, or the code of a switch that failed (the mode stays as it was).
    int EnterRecordMode();
    int EnterPlayMode();
    void OnRecordKey();
    // 0 or -1; the origin decides where its errors go.
    int StartCapture(bool remote);
    void StopCapture();
    void OnEngineEvent(orbitrax::EngineEventMessage event);
    void OnStatusTimer();

    // What the status bar's rate pane shows in Record mode: "%.5fMbps", then the port's own words.
    const std::string& RateText() const { return m_rateText; }
    bool NoSignal() const { return m_noSignal; }
    const RunStatus& Status() const { return m_status; }
    bool RemoteRun() const { return m_remote; }

private:
    void ShowError(const std::string& text);
    // The tree shows the input (or "No Signal").
    void ShowInput();
    void EndCaptureDisplay();
    void Publish() { m_face.ShowRunStatus(m_status); }

    CInstrument& m_instrument;
    UserInterface& m_ui;
    CFrameFace& m_face;
    platform::MessageQueue& m_window;
    CFrameController& m_frame;
    Hooks m_hooks;
    RunStatus m_status;
    std::string m_rateText;
    bool m_noSignal = false;
    bool m_remote = false;
};
