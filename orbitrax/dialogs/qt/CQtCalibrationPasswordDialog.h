#pragma once
// "ISDB-T Calibration Password" over CCalibrationPasswordDialog.

#include <QDialog>

#include "orbitrax/dialogs/CCalibrationPasswordDialog.h"

class QLineEdit;

namespace orbitrax::dialogs::qt {

class CQtCalibrationPasswordDialog : public QDialog {
public:
    CQtCalibrationPasswordDialog(CCalibrationPasswordDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    CCalibrationPasswordDialog& m_c;
    UserInterface& m_ui;
    QLineEdit* m_password;
};

}  // namespace orbitrax::dialogs::qt
