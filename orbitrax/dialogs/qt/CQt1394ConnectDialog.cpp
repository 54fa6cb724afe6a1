#include "orbitrax/dialogs/qt/CQt1394ConnectDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQt1394ConnectDialog::CQt1394ConnectDialog(C1394ConnectDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("IEEE1394");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_nodes = new QComboBox(this);
    m_nodes->setObjectName("instrument");
    for (const Ieee1394Node& n : m_c.Nodes()) m_nodes->addItem(Q(NodeText(n)));
    m_connect = new QPushButton("Connect", this);
    m_connect->setObjectName("connect");
    m_disconnect = new QPushButton("Disconnect", this);
    m_disconnect->setObjectName("disconnect");
    for (QPushButton* b : {m_connect, m_disconnect}) b->setCheckable(true);
    m_state = new QLabel(this);
    m_state->setObjectName("state");
    m_tuner = new QCheckBox(" to Tuner", this);
    m_tuner->setObjectName("toTuner");
    m_tuner->setChecked(m_c.ToTuner());
    grid->addWidget(new QLabel("Instrument", this), 0, 0);
    grid->addWidget(m_nodes, 0, 1, 1, 2);
    grid->addWidget(m_state, 1, 0);
    grid->addWidget(m_connect, 1, 1);
    grid->addWidget(m_disconnect, 1, 2);
    grid->addWidget(m_tuner, 2, 1);
    layout->addLayout(grid);
    OkCancel(this, layout);
    connect(m_nodes, &QComboBox::activated, this, [this](int i) { m_c.Select(i); });
    connect(m_connect, &QPushButton::clicked, this, [this] {
        m_c.PressConnect(m_ui);
        Refresh();
    });
    connect(m_disconnect, &QPushButton::clicked, this, [this] {
        m_c.PressDisconnect();
        Refresh();
    });
    connect(m_tuner, &QCheckBox::toggled, this, [this](bool on) { m_c.SetToTuner(on); });
    Refresh();
}

void CQt1394ConnectDialog::Refresh() {
    m_nodes->setCurrentIndex(m_c.Selected());
    m_nodes->setEnabled(m_c.ListEnabled());
    m_connect->setChecked(m_c.ConnectChecked());
    m_disconnect->setChecked(!m_c.ConnectChecked());
    m_state->setText(m_c.ConnectChecked() ? "[=]" : "[ ]");  // the connected and unconnected icons
    m_tuner->setEnabled(m_c.TunerEnabled());
}

void CQt1394ConnectDialog::accept() {
    if (m_c.Accept(m_ui)) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
