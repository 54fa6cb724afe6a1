#pragma once
// The window face for tests of the frame, the play side and the application: it records what it is asked
// to show, and its bars keep the visibility they were last given.

#include <vector>

#include "orbitrax/app/CFrameFace.h"

class FakeFrameFace : public CFrameFace {
public:
    void Minimize() override { ++minimized; }
    bool ToolbarVisible() const override { return toolbar; }
    bool StatusBarVisible() const override { return statusBar; }
    void ShowBars(bool t, bool s) override { toolbar = t, statusBar = s; }
    void ShowModeMenu(SystemMode mode) override { modeMenus.push_back(mode); }
    void ShowOptionBar(orbitrax::OptionBoard board) override { optionBar = board; }
    void ShowAutoPlayCountdown(int left) override { countdown.push_back(left); }
    void ShowRunStatus(const RunStatus& s) override { shown.push_back(s); }
    void ShowDocument(const CKivaDoc&) override { ++documents; }
    void ShowInputDescription(const orbitrax::analysis::StreamDescription& d) override {
        inputs.push_back(d);
    }
    void MarkStressPid(int pid) override { stressPid = pid; }
    void ShowModulatorChannel(int c) override { channel = c; }
    void ShowModulatorLock(bool locked) override { lockLamp = locked ? 1 : 0; }

    int minimized = 0;
    bool toolbar = true, statusBar = true;
    orbitrax::OptionBoard optionBar = static_cast<orbitrax::OptionBoard>(-1);  // none shown yet
    std::vector<SystemMode> modeMenus;
    std::vector<int> countdown;
    std::vector<RunStatus> shown;
    int documents = 0;
    std::vector<orbitrax::analysis::StreamDescription> inputs;
    int stressPid = -1;
    int channel = -1;
    int lockLamp = -1;  // -1 never set
};
