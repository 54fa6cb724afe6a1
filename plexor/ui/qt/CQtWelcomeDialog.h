#pragma once
// "Welcome to Plexor Application" over CWelcomeModel, and the "Select Plexor Mode" choice of New.

#include <QDialog>

#include "plexor/ui/CWelcomeModel.h"

class QButtonGroup;
class QCheckBox;

namespace plexor::ui::qt {

class CQtWelcomeDialog : public QDialog {
    Q_OBJECT
public:
    CQtWelcomeDialog(CWelcomeModel& model, QWidget* parent = nullptr);
    void accept() override;

private:
    CWelcomeModel& m_model;
    QButtonGroup* m_group;
    QCheckBox* m_dontShow;
};

// "Select Plexor Mode": 1, 4 or 3; 0 when cancelled.
int AskPlexorMode(QWidget* parent);

}  // namespace plexor::ui::qt
