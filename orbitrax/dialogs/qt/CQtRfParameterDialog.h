/*
 * Declares a view that overrides accept, so the selection is stored and checked before the dialog
 * closes.
 */
#pragma once
// "ISDB-T RF Parameter" over CRfParameterDialog.

#include <QDialog>

#include "orbitrax/dialogs/CRfParameterDialog.h"

class QComboBox;

namespace orbitrax::dialogs::qt {

class CQtRfParameterDialog : public QDialog {
public:
    CQtRfParameterDialog(CRfParameterDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    CRfParameterDialog& m_c;
    UserInterface& m_ui;
    // Its current index, not its text, is the value exchanged.
    QComboBox* m_uhf;
};

}  // namespace orbitrax::dialogs::qt
