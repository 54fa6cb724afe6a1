#pragma once
// "IEEE1394" (point to point or tuner) over C1394ConnectDialog.

#include <QDialog>

#include "orbitrax/dialogs/C1394ConnectDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orbitrax::dialogs::qt {

class CQt1394ConnectDialog : public QDialog {
public:
    CQt1394ConnectDialog(C1394ConnectDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    void Refresh();

    C1394ConnectDialog& m_c;
    UserInterface& m_ui;
    QComboBox* m_nodes;
    QPushButton* m_connect;
    QPushButton* m_disconnect;
    QLabel* m_state;
    QCheckBox* m_tuner;
};

}  // namespace orbitrax::dialogs::qt
