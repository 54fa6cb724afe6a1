#pragma once
// Scripted dialogs for the view controller's tests: each dialog answers from what the test set, and
// records what it was shown.

#include <functional>
#include <string>
#include <vector>

#include "plexor/ui/CDemuxDialogModel.h"
#include "plexor/ui/CProgressModel.h"
#include "plexor/ui/CTmccEditModel.h"
#include "plexor/ui/CTsEditModel.h"
#include "plexor/ui/IPlexorDialogs.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor::ui::test {

class ScriptedDialogs : public IPlexorDialogs {
public:
    explicit ScriptedDialogs(IPlexorUi& ui) : m_ui(ui) {}

    // Each dialog: an edit to make (optional), then OK unless the answer is false; OK runs the model's
    // own checks as the real dialog does.
    bool EditTs(CTsEditModel& m) override {
        shown.push_back("EditTs");
        if (onEditTs) onEditTs(m);
        return okEditTs && m.Accept(m_ui);
    }
    bool EditTmcc(CTmccEditModel& m) override {
        shown.push_back("EditTmcc");
        if (onEditTmcc) onEditTmcc(m);
        return okEditTmcc;
    }
    bool AddTmcc(const std::vector<int>& numbers, int& chosen) override {
        shown.push_back("AddTmcc");
        offered = numbers;
        if (addTmccChoice) chosen = addTmccChoice;
        return okAddTmcc;
    }
    bool Demux(CDemuxDialogModel& m) override {
        shown.push_back("Demux");
        if (onDemux) onDemux(m);
        return okDemux && m.Accept(m_ui);
    }
    bool AskOpenPath(const SaveDialogSpec& spec, std::string& path) override {
        shown.push_back(std::string("Open ") + spec.filter);
        path = openPath;
        return okOpen;
    }
    bool Confirm(const std::string& text) override {
        confirms.push_back(text);
        return okConfirm;
    }
    void ShowProgress(const CProgressModel& m) override { percents.push_back(m.Percent()); }
    void CloseProgress(bool ok) override { closed.push_back(ok); }
    void Beep() override { ++beeps; }

    std::vector<std::string> shown, confirms;
    std::vector<int> offered, percents;
    std::vector<bool> closed;
    int beeps = 0;
    bool okEditTs = true, okEditTmcc = true, okAddTmcc = true, okDemux = true, okOpen = true, okConfirm = true;
    int addTmccChoice = 0;
    std::string openPath;
    std::function<void(CTsEditModel&)> onEditTs;
    std::function<void(CTmccEditModel&)> onEditTmcc;
    std::function<void(CDemuxDialogModel&)> onDemux;

private:
    IPlexorUi& m_ui;
};

}  // namespace plexor::ui::test
