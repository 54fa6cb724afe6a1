#pragma once
// "IEEE 1394" probe over C1394ProbeDialog.

#include <QDialog>

#include "orbitrax/dialogs/C1394ProbeDialog.h"

class QComboBox;

namespace orbitrax::dialogs::qt {

class CQt1394ProbeDialog : public QDialog {
public:
    CQt1394ProbeDialog(C1394ProbeDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    C1394ProbeDialog& m_c;
    UserInterface& m_ui;
    QComboBox* m_source;
    QComboBox* m_dest;
};

}  // namespace orbitrax::dialogs::qt
