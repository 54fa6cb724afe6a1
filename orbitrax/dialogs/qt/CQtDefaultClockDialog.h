#pragma once
// "Default Clock" over CDefaultClockDialog.

#include <QDialog>

#include "orbitrax/dialogs/CDefaultClockDialog.h"

class QComboBox;

namespace orbitrax::dialogs::qt {

class CQtRateFields;

class CQtDefaultClockDialog : public QDialog {
public:
    CQtDefaultClockDialog(CDefaultClockDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    CDefaultClockDialog& m_c;
    UserInterface& m_ui;
    CQtRateFields* m_rate;
    QComboBox* m_size;
};

}  // namespace orbitrax::dialogs::qt
