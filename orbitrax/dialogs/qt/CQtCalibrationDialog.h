#pragma once
// "ISDB-T Clibration" over CCalibrationDialog: every field change goes to the card at once; a value the
// card refuses is replaced by the card's. Without values from the card, only Save and Cancel work.

#include <QDialog>
#include <array>

#include "orbitrax/dialogs/CCalibrationDialog.h"

class QCheckBox;
class QComboBox;

namespace orbitrax::dialogs::qt {

class CQtSpinEdit;

class CQtCalibrationDialog : public QDialog {
public:
    explicit CQtCalibrationDialog(CCalibrationDialog& controller, QWidget* parent = nullptr);
    void accept() override;  // "Save"
    void reject() override;  // "Cancel"

private:
    // The card's values into the fields; `typing` keeps that field's text while it shows the same number.
    void Refresh(int typing = -1);

    CCalibrationDialog& m_c;
    QComboBox* m_channel;
    std::array<CQtSpinEdit*, 6> m_fields{};
    bool m_refreshing = false;
};

}  // namespace orbitrax::dialogs::qt
