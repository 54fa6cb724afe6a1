#pragma once
// The Qt face of one Plexor window: message boxes, questions and file dialogs for the core
// (IPlexorUi), and the command dialogs for the view controller (IPlexorDialogs). A run's messages
// arrive on its worker thread and are queued to the window's thread; they are dropped if the face has
// gone meanwhile.

#include <QObject>
#include <QPointer>
#include <functional>

#include "plexor/core/CTsFileProbe.h"
#include "plexor/ui/IPlexorDialogs.h"

class QWidget;

namespace plexor::ui {
class CPlexorViewController;
}

namespace plexor::ui::qt {

class CQtProgressDialog;

class CQtPlexorFace : public QObject, public IPlexorUi, public IPlexorDialogs {
    Q_OBJECT
public:
    explicit CQtPlexorFace(QWidget* window);
    ~CQtPlexorFace() override;

    // The controller that takes the run's messages and the progress window's Cancel.
    void SetController(CPlexorViewController* controller) { m_controller = controller; }
    // The document mode, for probing a file chosen inside the TS editor.
    void SetMode(std::function<int32_t()> mode) { m_mode = std::move(mode); }

    // IPlexorUi
    void ShowMessage(BoxKind kind, const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    bool AskSavePath(const SaveDialogSpec& spec, std::string& path) override;
    void PostRunMessage(int wParam, long lParam) override;

    // IPlexorDialogs
    bool EditTs(CTsEditModel& model) override;
    bool EditTmcc(CTmccEditModel& model) override;
    bool AddTmcc(const std::vector<int>& numbers, int& chosen) override;
    bool Demux(CDemuxDialogModel& model) override;
    bool AskOpenPath(const SaveDialogSpec& spec, std::string& path) override;
    bool Confirm(const std::string& text) override;
    void ShowProgress(const CProgressModel& model) override;
    void CloseProgress(bool succeeded) override;
    void Beep() override;

private:
    bool ChooseTsFile(std::string& path, TsFileFacts& facts);

    QPointer<QWidget> m_window;
    CPlexorViewController* m_controller = nullptr;
    std::function<int32_t()> m_mode;
    CQtProgressDialog* m_progress = nullptr;
};

}  // namespace plexor::ui::qt
