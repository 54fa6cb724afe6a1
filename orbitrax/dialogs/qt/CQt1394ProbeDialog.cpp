#include "orbitrax/dialogs/qt/CQt1394ProbeDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQt1394ProbeDialog::CQt1394ProbeDialog(C1394ProbeDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("IEEE 1394");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_source = new QComboBox(this);
    m_source->setObjectName("source");
    m_dest = new QComboBox(this);
    m_dest->setObjectName("destination");
    for (const Ieee1394Node& n : m_c.Nodes()) {
        m_source->addItem(Q(NodeText(n)));
        m_dest->addItem(Q(NodeText(n)));
    }
    m_source->setCurrentIndex(m_c.Source());
    m_dest->setCurrentIndex(m_c.Destination());
    form->addRow("Source", m_source);
    form->addRow("Destination", m_dest);
    layout->addLayout(form);
    OkCancel(this, layout);
}

void CQt1394ProbeDialog::accept() {
    m_c.SelectSource(m_source->currentIndex());
    m_c.SelectDestination(m_dest->currentIndex());
    if (m_c.Accept(m_ui)) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
