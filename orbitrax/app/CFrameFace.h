#pragma once
// What the frame controller asks of the window that shows it (the Qt main window, or the headless log):
// the parts of a main frame that are not message boxes.

#include "orbitrax/analysis/StreamDescription.h"
#include "orbitrax/app/InstrumentState.h"
#include "orbitrax/app/RunStatus.h"
#include "orbitrax/engine/OptionInterface.h"

class CKivaDoc;

class CFrameFace {
public:
    virtual ~CFrameFace() = default;

    virtual void Minimize() = 0;
    virtual bool ToolbarVisible() const = 0;
    virtual bool StatusBarVisible() const = 0;
    virtual void ShowBars(bool toolbar, bool statusBar) = 0;
    // The menu of a system mode (Play, Record, file list) and the control bar of the fitted option board.
    virtual void ShowModeMenu(SystemMode mode) = 0;
    virtual void ShowOptionBar(orbitrax::OptionBoard board) = 0;
    // The "Auto Play" count-down: shown with the seconds left, updated each second, closed with -1.
    // A face whose user presses Cancel calls CFrameController::CancelAutoPlay().
    virtual void ShowAutoPlayCountdown(int secondsLeft) = 0;
    // The run-status bar (progress window) of a playback or capture; shown while status.visible.
    virtual void ShowRunStatus(const RunStatus& status) { (void)status; }
    // The document's views: the stream tree, the window title, the status panes.
    virtual void ShowDocument(const CKivaDoc& document) { (void)document; }
    // Record mode: the tree shows the live input (the record side rebuilds it with the status timer).
    virtual void ShowInputDescription(const orbitrax::analysis::StreamDescription& description) {
        (void)description;
    }
    // The tree's PCR item of this PID shown stressed (-1: none is).
    virtual void MarkStressPid(int pid) { (void)pid; }
    // The remote-lockout window over the main window, and the remote toolbar of a connected client.
    virtual void ShowRemoteLockout(bool on) { (void)on; }
    virtual void ShowRemoteBar(bool on) { (void)on; }
    // The ISDB-T modulator's bar: its UHF channel, and its yellow lock lamp.
    virtual void ShowModulatorChannel(int channel) { (void)channel; }
    virtual void ShowModulatorLock(bool locked) { (void)locked; }
};
