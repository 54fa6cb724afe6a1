/*
 * Declares a display-only view that reads its controller while being built and keeps no reference
 * to it.
 */
#pragma once
// "STATUS" over CStatusDialog.

#include <QDialog>

#include "orbitrax/dialogs/CStatusDialog.h"

namespace orbitrax::dialogs::qt {

class CQtStatusDialog : public QDialog {
public:
    explicit CQtStatusDialog(const CStatusDialog& controller, QWidget* parent = nullptr);
};

}  // namespace orbitrax::dialogs::qt
