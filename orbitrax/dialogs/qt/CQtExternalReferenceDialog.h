/*
 * Declares a view that does its work in the constructor and stores no members; its click handler
 * refers to the controller directly.
 */
#pragma once
// "External Reference" over CExternalReferenceDialog.

#include <QDialog>

#include "orbitrax/dialogs/CExternalReferenceDialog.h"

namespace orbitrax::dialogs::qt {

class CQtExternalReferenceDialog : public QDialog {
public:
    explicit CQtExternalReferenceDialog(CExternalReferenceDialog& controller, QWidget* parent = nullptr);
};

}  // namespace orbitrax::dialogs::qt
