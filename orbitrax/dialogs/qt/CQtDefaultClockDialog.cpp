#include "orbitrax/dialogs/qt/CQtDefaultClockDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/CQtRateFields.h"
#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtDefaultClockDialog::CQtDefaultClockDialog(CDefaultClockDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("Default Clock");
    auto* layout = new QVBoxLayout(this);
    m_rate = new CQtRateFields(m_c.Rate(), ui, this);
    layout->addWidget(m_rate);
    auto* form = new QFormLayout;
    m_size = new QComboBox(this);
    m_size->setObjectName("packetSize");
    for (int s : CDefaultClockDialog::kSizes) m_size->addItem(QString::number(s));
    m_size->setCurrentIndex(m_c.SizeIndex());
    form->addRow("Packet Size", m_size);
    layout->addLayout(form);
    OkCancel(this, layout);
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        m_rate->Take();
        if (const char* e = m_c.ChooseSize(index)) m_ui.ShowMessage(MessageKind::Error, e);
        m_size->setCurrentIndex(m_c.SizeIndex());
        m_rate->Show();
    });
}

void CQtDefaultClockDialog::accept() {
    m_rate->Take();
    const bool ok = m_c.Accept(m_ui);
    m_rate->Show();
    if (ok) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
