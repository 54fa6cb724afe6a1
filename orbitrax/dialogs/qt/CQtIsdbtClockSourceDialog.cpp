/*
 * Lets the user pick between two clock sources and, through a button, a reference value. User
 * actions go to the controller first, then Refresh redraws the widgets from it, so the controller
 * stays the single holder of state.
 */
#include "orbitrax/dialogs/qt/CQtIsdbtClockSourceDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtIsdbtClockSourceDialog::CQtIsdbtClockSourceDialog(CIsdbtClockSourceDialog& controller, QWidget* parent)
    : QDialog(parent), m_c(controller) {
    setWindowTitle("ISDB-T Clock Source");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("Clock Source", this);
    auto* grid = new QGridLayout(box);
    // Radio buttons with the same parent exclude each other, so no button group is needed.
    m_asi = new QRadioButton("ASI Input", box);
    m_asi->setObjectName("asi");
    m_extRef = new QRadioButton("ExtRef", box);
    m_extRef->setObjectName("extRef");
    m_reference = new QPushButton(box);
    m_reference->setObjectName("reference");
    grid->addWidget(m_asi, 0, 0);
    grid->addWidget(m_extRef, 1, 0);
    grid->addWidget(m_reference, 1, 1);
    grid->addWidget(new QLabel("(MHz)", box), 1, 2);
    layout->addWidget(box);
    OkCancel(this, layout);
    // Picking ASI unchecks ExtRef and emits toggled(false), so this one connection covers both
    // directions.
    connect(m_extRef, &QRadioButton::toggled, this, [this](bool on) {
        m_c.ChooseExtRef(on);
        Refresh();
    });
    connect(m_reference, &QPushButton::clicked, this, [this] {
        m_c.ChooseReference();
        Refresh();
    });
    // Runs after the connects: if the controller starts on ExtRef, checking that button calls
    // ChooseExtRef(true) and a nested Refresh. It ends there, because setChecked on a checked
    // button emits no toggled.
    Refresh();
}

void CQtIsdbtClockSourceDialog::Refresh() {
    (m_c.ExtRef() ? m_extRef : m_asi)->setChecked(true);
    m_reference->setText(Q(m_c.ReferenceText()));
    m_reference->setEnabled(m_c.ReferenceEnabled());
}

}  // namespace orbitrax::dialogs::qt
