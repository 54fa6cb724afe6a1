#include "orbitrax/dialogs/qt/CQtClockDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/CQtRateFields.h"
#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtClockDialog::CQtClockDialog(CClockDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("Clock");
    auto* layout = new QVBoxLayout(this);
    auto* rateBox = new QGroupBox("Data Rate", this);
    auto* rateLayout = new QVBoxLayout(rateBox);
    m_rate = new CQtRateFields(m_c.Rate(), ui, rateBox);
    m_rate->SetLocked(m_c.RateLocked());
    rateLayout->addWidget(m_rate);
    auto* rateButtons = new QHBoxLayout;
    m_fixed = new QCheckBox("Fixed ES Rate", rateBox);
    m_fixed->setObjectName("fixedEsRate");
    m_fixed->setChecked(m_c.EsRateFixed());
    auto* defaultRate = new QPushButton("Default Rate", rateBox);
    defaultRate->setObjectName("defaultRate");
    rateButtons->addWidget(m_fixed);
    rateButtons->addStretch();
    rateButtons->addWidget(defaultRate);
    rateLayout->addLayout(rateButtons);
    layout->addWidget(rateBox);

    auto* sourceBox = new QGroupBox("Clock Source", this);
    auto* grid = new QGridLayout(sourceBox);
    m_source = new QButtonGroup(this);
    const char* texts[] = {"Internal", "ExtRef", "Ext P Clk", "Ext S Clk"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(texts[i], sourceBox);
        radio->setObjectName(QString("source%1").arg(i));
        m_source->addButton(radio, i);
        grid->addWidget(radio, i, 0);
    }
    m_source->button(2)->setEnabled(m_c.ExternalClocksEnabled());
    m_source->button(3)->setEnabled(m_c.ExternalClocksEnabled());
    m_reference = new QPushButton(sourceBox);
    m_reference->setObjectName("reference");
    m_mhz = new QLabel("(MHz)", sourceBox);
    grid->addWidget(m_reference, 1, 1);
    grid->addWidget(m_mhz, 1, 2);
    layout->addWidget(sourceBox);
    OkCancel(this, layout);

    connect(m_source, &QButtonGroup::idClicked, this, [this](int id) {
        m_c.ChooseSource(CClockDialog::Source(id));
        Refresh();
    });
    connect(m_fixed, &QCheckBox::toggled, this, [this](bool on) { m_c.SetEsRateFixed(on); });
    connect(defaultRate, &QPushButton::clicked, this, [this] {
        m_c.DefaultRate();
        m_rate->Show();
    });
    connect(m_reference, &QPushButton::clicked, this, [this] {
        m_c.ChooseReference();
        Refresh();
    });
    Refresh();
}

void CQtClockDialog::Refresh() {
    m_source->button(int(m_c.ChosenSource()))->setChecked(true);
    m_reference->setText(Q(m_c.ReferenceText()));
    m_reference->setEnabled(m_c.ReferenceEnabled());
    m_mhz->setEnabled(m_c.ReferenceEnabled());
}

void CQtClockDialog::accept() {
    m_rate->Take();
    const bool ok = m_c.Accept(m_ui);
    m_rate->Show();
    if (ok) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
