/*
 * Declares a view that keeps pointers to the three widgets its refresh step redraws.
 */
#pragma once
// "ISDB-T Clock Source" over CIsdbtClockSourceDialog.

#include <QDialog>

#include "orbitrax/dialogs/CIsdbtClockSourceDialog.h"

class QPushButton;
class QRadioButton;

namespace orbitrax::dialogs::qt {

class CQtIsdbtClockSourceDialog : public QDialog {
public:
    explicit CQtIsdbtClockSourceDialog(CIsdbtClockSourceDialog& controller, QWidget* parent = nullptr);

private:
    void Refresh();

    // Held by reference, so the controller must outlive the dialog.
    CIsdbtClockSourceDialog& m_c;
    // The widgets belong to Qt's parent chain, so no destructor is needed.
    QRadioButton* m_asi;
    QRadioButton* m_extRef;
    QPushButton* m_reference;
};

}  // namespace orbitrax::dialogs::qt
