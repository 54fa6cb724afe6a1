#pragma once
// "ISDB" over CIsdbDialog.

#include <QDialog>

#include "orbitrax/dialogs/CIsdbDialog.h"

namespace orbitrax::dialogs::qt {

class CQtIsdbDialog : public QDialog {
public:
    explicit CQtIsdbDialog(CIsdbDialog& controller, QWidget* parent = nullptr);
};

}  // namespace orbitrax::dialogs::qt
