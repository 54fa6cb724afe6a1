#pragma once
// The dialogs a Plexor window opens for its commands, as a seam: the Qt face shows real dialogs over the
// models, tests answer from a script. Modal dialogs return true for OK; they run the model's own checks
// before they close (so a refused OK keeps them open).

#include <string>
#include <vector>

#include "plexor/core/IPlexorUi.h"

namespace plexor::ui {

class CTsEditModel;
class CTmccEditModel;
class CDemuxDialogModel;
class CProgressModel;

class IPlexorDialogs {
public:
    virtual ~IPlexorDialogs() = default;
    virtual bool EditTs(CTsEditModel& model) = 0;
    virtual bool EditTmcc(CTmccEditModel& model) = 0;
    // "Add TMCC": the numbers of the TS a new configuration may follow; `chosen` is one of them.
    virtual bool AddTmcc(const std::vector<int>& numbers, int& chosen) = 0;
    virtual bool Demux(CDemuxDialogModel& model) = 0;
    // An open dialog with a filter in the framework's form.
    virtual bool AskOpenPath(const SaveDialogSpec& spec, std::string& path) = 0;
    // OK / Cancel under the caption "Confirm".
    virtual bool Confirm(const std::string& text) = 0;
    // The modeless "Executing" window: shown or brought up to date; closed at the end of a run (after
    // half a second with a full bar when it succeeded).
    virtual void ShowProgress(const CProgressModel& model) = 0;
    virtual void CloseProgress(bool succeeded) = 0;
    virtual void Beep() = 0;
};

}  // namespace plexor::ui
