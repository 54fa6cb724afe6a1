/*
 * Declares a view that overrides accept to let the controller check both texts before closing.
 */
#pragma once
// "PCR Initial Value" over CPcrInitialDialog.

#include <QDialog>

#include "orbitrax/dialogs/CPcrInitialDialog.h"

class QLineEdit;

namespace orbitrax::dialogs::qt {

class CQtPcrInitialDialog : public QDialog {
public:
    CQtPcrInitialDialog(CPcrInitialDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    // Must outlive the dialog, which holds just a reference.
    CPcrInitialDialog& m_c;
    UserInterface& m_ui;
    QLineEdit* m_base;
    QLineEdit* m_ext;
};

}  // namespace orbitrax::dialogs::qt
