/*
 * Declares the view, which refers to a controller that must outlive it.
 */
#pragma once
// "TDT/TOT" (or "STT") over CTdtTotDialog.

#include <QDialog>

#include "orbitrax/dialogs/CTdtTotDialog.h"

class QButtonGroup;
class QDateEdit;
class QTimeEdit;

namespace orbitrax::dialogs::qt {

class CQtTdtTotDialog : public QDialog {
public:
    CQtTdtTotDialog(CTdtTotDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    // Updates the selected mode and the pickers' enabled state, not the date and time they show.
    void Refresh();

    CTdtTotDialog& m_c;
    UserInterface& m_ui;
    QButtonGroup* m_mode;
    QDateEdit* m_date;
    QTimeEdit* m_time;
};

}  // namespace orbitrax::dialogs::qt
