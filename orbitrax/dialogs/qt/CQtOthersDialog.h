/*
 * Declares a view that writes edits through as they happen and so needs no accept override.
 */
#pragma once
// "Others" over COthersDialog.

#include <QDialog>

#include "orbitrax/dialogs/COthersDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orbitrax::dialogs::qt {

class CQtOthersDialog : public QDialog {
public:
    explicit CQtOthersDialog(COthersDialog& controller, QWidget* parent = nullptr);

private:
    // Brings the widgets that depend on the chosen standard in line with the controller.
    void Refresh();

    COthersDialog& m_c;
    QComboBox* m_standard;
    QComboBox* m_numeric;
    // Exists even when its row is hidden, so it can be used without a null check.
    QComboBox* m_edge;
    QCheckBox* m_spi;
    QPushButton* m_isdb;
    QPushButton* m_time;
};

}  // namespace orbitrax::dialogs::qt
