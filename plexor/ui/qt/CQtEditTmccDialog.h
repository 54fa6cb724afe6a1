/*
 * Keeps a reference to the caller's model, which must therefore outlive the dialog, and pointers
 * to the widgets whose values accept stores in it.
 */
#pragma once
// "Edit TMCC Information" over CTmccEditModel.

#include <QDialog>

#include "plexor/ui/CTmccEditModel.h"

class QLineEdit;
class QSpinBox;

namespace plexor::ui::qt {

class CQtEditTmccDialog : public QDialog {
    Q_OBJECT
public:
    CQtEditTmccDialog(CTmccEditModel& model, QWidget* parent = nullptr);
    void accept() override;

private:
    void EnableField();

    CTmccEditModel& m_model;
    QSpinBox* m_order;
    QSpinBox* m_switchOn;
    QSpinBox* m_upLink[4];  // bit 3 first
    QSpinBox* m_flag;
    // ExtWord(0) first, at the MSB end.
    QLineEdit* m_field[4];
};

}  // namespace plexor::ui::qt
