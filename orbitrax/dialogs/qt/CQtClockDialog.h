#pragma once
// "Clock" over CClockDialog.

#include <QDialog>

#include "orbitrax/dialogs/CClockDialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

namespace orbitrax::dialogs::qt {

class CQtRateFields;

class CQtClockDialog : public QDialog {
public:
    CQtClockDialog(CClockDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    void Refresh();

    CClockDialog& m_c;
    UserInterface& m_ui;
    CQtRateFields* m_rate;
    QButtonGroup* m_source;
    QPushButton* m_reference;
    QLabel* m_mhz;
    QCheckBox* m_fixed;
};

}  // namespace orbitrax::dialogs::qt
