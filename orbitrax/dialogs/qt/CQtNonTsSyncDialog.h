/*
 * Declares a view that overrides accept so the controller can refuse the numbers before the dialog
 * closes.
 */
#pragma once
// "Set Non-TS Sync" over CNonTsSyncDialog.

#include <QDialog>

#include "orbitrax/dialogs/CNonTsSyncDialog.h"

class QCheckBox;

namespace orbitrax::dialogs::qt {

class CQtSpinEdit;

class CQtNonTsSyncDialog : public QDialog {
public:
    CQtNonTsSyncDialog(CNonTsSyncDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    void Refresh();

    CNonTsSyncDialog& m_c;
    // Passed to the controller's Accept along with the values to be judged.
    UserInterface& m_ui;
    QCheckBox* m_psync;
    CQtSpinEdit* m_interval;
    QCheckBox* m_dvalid;
    CQtSpinEdit* m_width;
};

}  // namespace orbitrax::dialogs::qt
