#include "orbitrax/dialogs/qt/CQtCommunicationDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "orbitrax/dialogs/controls/qt/CQtNumericEdit.h"
#include "orbitrax/dialogs/qt/CQtSpinEdit.h"
#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtCommunicationDialog::CQtCommunicationDialog(CCommunicationDialog& controller, UserInterface& ui,
                                               QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("Communication");
    auto* layout = new QVBoxLayout(this);
    auto* network = new QGroupBox("Network", this);
    auto* netForm = new QFormLayout(network);
    auto* port =
        new CQtSpinEdit("port", CCommunicationDialog::kMinPort, CCommunicationDialog::kMaxPort, network);
    m_port = port->Edit();
    m_port->setText(Q(m_c.PortText()));
    netForm->addRow("Number", port);
    layout->addWidget(network);
    auto* term = new QGroupBox("Terminator", this);
    auto* termForm = new QFormLayout(term);
    m_tx = new QComboBox(term);
    m_tx->setObjectName("tx");
    for (int i = 0; i < 4; ++i) m_tx->addItem(CCommunicationDialog::TxText(i));
    m_rx = new QComboBox(term);
    m_rx->setObjectName("rx");
    for (int i = 0; i < 2; ++i) m_rx->addItem(CCommunicationDialog::RxText(i));
    m_tx->setCurrentIndex(m_c.TxIndex());
    m_rx->setCurrentIndex(m_c.RxIndex());
    termForm->addRow("Tx", m_tx);
    termForm->addRow("Rx", m_rx);
    layout->addWidget(term);
    OkCancel(this, layout);
}

void CQtCommunicationDialog::accept() {
    m_c.TypePort(S(m_port->text()));
    m_c.ChooseTx(m_tx->currentIndex());
    m_c.ChooseRx(m_rx->currentIndex());
    if (m_c.Accept(m_ui)) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
