#pragma once
// "Communication" over CCommunicationDialog.

#include <QDialog>

#include "orbitrax/dialogs/CCommunicationDialog.h"

class QComboBox;
class QLineEdit;

namespace orbitrax::dialogs::qt {

class CQtCommunicationDialog : public QDialog {
public:
    CQtCommunicationDialog(CCommunicationDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    CCommunicationDialog& m_c;
    UserInterface& m_ui;
    QLineEdit* m_port;
    QComboBox* m_tx;
    QComboBox* m_rx;
};

}  // namespace orbitrax::dialogs::qt
