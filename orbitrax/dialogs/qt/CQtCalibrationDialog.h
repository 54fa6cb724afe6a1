#pragma once
// "ISDB-T Clibration" over CCalibrationDialog: every field change goes to the card at once.

#include <QDialog>
#include <array>

#include "orbitrax/dialogs/CCalibrationDialog.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace orbitrax::dialogs::qt {

class CQtCalibrationDialog : public QDialog {
public:
    explicit CQtCalibrationDialog(CCalibrationDialog& controller, QWidget* parent = nullptr);
    void accept() override;  // "Save"
    void reject() override;  // "Cancel"

private:
    void Refresh();

    CCalibrationDialog& m_c;
    QComboBox* m_channel;
    std::array<QSpinBox*, 6> m_fields{};
    bool m_refreshing = false;
};

}  // namespace orbitrax::dialogs::qt
