#pragma once
// The DEMUX dialog over CDemuxDialogModel: the output folder and a row per TS.

#include <QDialog>

#include "plexor/ui/CDemuxDialogModel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace plexor::ui::qt {

class CQtDemuxDialog : public QDialog {
    Q_OBJECT
public:
    CQtDemuxDialog(CDemuxDialogModel& model, IPlexorUi& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    void Refresh();

    CDemuxDialogModel& m_model;
    IPlexorUi& m_ui;
    QLineEdit* m_folder;
    QCheckBox* m_check[kLanes];
    QLineEdit* m_path[kLanes];
    QPushButton* m_browse[kLanes];
};

}  // namespace plexor::ui::qt
