#pragma once
// The face of `orbitrax --headless`: no window. Message boxes become log lines, questions are logged
// with the default answer they take, lamps and status panes are noted in the trace. There are no
// dialogs: a command that opens one logs that it is not available and changes nothing.

#include <mutex>
#include <ostream>
#include <string>

#include "orbitrax/app/CFrameFace.h"
#include "orbitrax/app/UserInterface.h"

class CHeadlessFace : public UserInterface, public CFrameFace {
public:
    explicit CHeadlessFace(std::ostream& log) : m_log(log) {}

    void ShowMessage(MessageKind kind, std::string_view text) override;
    Answer Ask(MessageKind kind, std::string_view text, Buttons buttons, Answer defaultAnswer) override;
    void Beep(BeepKind kind) override;
    ShutdownChoice AskShutdown() override;
    void RefreshStatusPane(orbitrax::StatusPane pane) override;
    void SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state) override;
    void SetWaitCursor(bool) override {}
    UserDialogs& Dialogs() override { return m_dialogs; }

    void Minimize() override {}
    bool ToolbarVisible() const override { return m_toolbar; }
    bool StatusBarVisible() const override { return m_statusBar; }
    void ShowBars(bool toolbar, bool statusBar) override;
    void ShowModeMenu(SystemMode mode) override;
    void ShowOptionBar(orbitrax::OptionBoard board) override;
    void ShowAutoPlayCountdown(int secondsLeft) override;
    void ShowRemoteBar(bool connected) override {
        Log(connected ? "remote client connected" : "remote client gone");
    }
    void ShowRemoteLockout(bool on) override { Log(on ? "local lockout" : "local lockout off"); }
    // The input's tree, logged whenever it reads differently.
    void ShowInputDescription(const orbitrax::analysis::StreamDescription& description) override;

    // One log line, as the face writes it.
    void Log(std::string_view line);

private:
    class HeadlessDialogs : public UserDialogs {
    public:
        explicit HeadlessDialogs(CHeadlessFace& face) : m_face(face) {}
        DialogResult SelectDataFile(FileChoice&) override { return NotHere("Select File"); }
        DialogResult OpenPresetFile(FileChoice&) override { return NotHere("Load Preset"); }
        DialogResult SavePresetFile(FileChoice&) override { return NotHere("Save Preset"); }
        DialogResult SaveRecordFile(FileChoice&) override { return NotHere("Save"); }
        void OpenDialog(uintptr_t command) override;

    private:
        DialogResult NotHere(const char* caption);
        CHeadlessFace& m_face;
    };

    std::ostream& m_log;
    std::mutex m_mutex;
    bool m_toolbar = true;
    bool m_statusBar = true;
    std::string m_inputShown;
    HeadlessDialogs m_dialogs{*this};
};
