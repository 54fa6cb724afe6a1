/*
 * Offers a channel list and passes the selection to the controller only in accept. Cancelling
 * therefore leaves the controller's choice untouched.
 */
#include "orbitrax/dialogs/qt/CQtRfParameterDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtRfParameterDialog::CQtRfParameterDialog(CRfParameterDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("ISDB-T RF Parameter");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_uhf = new QComboBox(this);
    m_uhf->setObjectName("uhf");
    // Both ends are included, and item 0 is kFirst. Index and Choose work with the list position,
    // not the channel: position 2 means channel kFirst + 2.
    for (int ch = CRfParameterDialog::kFirst; ch <= CRfParameterDialog::kLast; ++ch) m_uhf->addItem(QString::number(ch));
    m_uhf->setCurrentIndex(m_c.Index());
    form->addRow("UHF :", m_uhf);
    layout->addLayout(form);
    OkCancel(this, layout);
}

void CQtRfParameterDialog::accept() {
    m_c.Choose(m_uhf->currentIndex());
    // The dialog closes only if the controller agrees; otherwise it stays open for another pick.
    if (m_c.Accept(m_ui)) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
