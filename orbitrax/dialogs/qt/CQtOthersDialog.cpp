/*
 * Edits a group of general settings and opens two further dialogs through the controller. Changes
 * are written through as they are made, so accepting the dialog has nothing left to collect. The
 * standard is the one choice that triggers Refresh, which takes button states and the time
 * button's text from the controller. The initial values are loaded before any signal is connected,
 * and that order must be kept.
 */
#include "orbitrax/dialogs/qt/CQtOthersDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtOthersDialog::CQtOthersDialog(COthersDialog& controller, QWidget* parent) : QDialog(parent), m_c(controller) {
    setWindowTitle("Others");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_standard = new QComboBox(this);
    m_standard->setObjectName("standard");
    for (int i = 0; i < COthersDialog::kStandards; ++i) m_standard->addItem(COthersDialog::StandardText(i));
    m_numeric = new QComboBox(this);
    m_numeric->setObjectName("numeric");
    m_edge = new QComboBox(this);
    m_edge->setObjectName("externalStartStop");
    // The numeric and edge lists have three entries each, so one loop fills both, with the item
    // index as the controller's index.
    for (int i = 0; i < 3; ++i) {
        m_numeric->addItem(COthersDialog::NumericText(i));
        m_edge->addItem(COthersDialog::EdgeText(i));
    }
    m_isdb = new QPushButton("ISDB", this);
    m_isdb->setObjectName("isdb");
    // Created without text; Refresh supplies it from the controller.
    m_time = new QPushButton(this);
    m_time->setObjectName("timePackets");
    m_spi = new QCheckBox(" SPI Output Enable", this);
    m_spi->setObjectName("spi");
    grid->addWidget(new QLabel("Standard", this), 0, 0);
    grid->addWidget(m_standard, 0, 1);
    grid->addWidget(m_isdb, 0, 2);
    grid->addWidget(m_time, 0, 3);
    grid->addWidget(new QLabel("Numeric", this), 1, 0);
    grid->addWidget(m_numeric, 1, 1);
    auto* edgeLabel = new QLabel(Q(m_c.ExternalRowLabel()), this);
    grid->addWidget(edgeLabel, 2, 0);
    grid->addWidget(m_edge, 2, 1);
    // Label and combo box are hidden together so that no half row remains. Visibility is read once
    // here and is not part of Refresh.
    edgeLabel->setVisible(m_c.ExternalRowVisible());
    m_edge->setVisible(m_c.ExternalRowVisible());
    grid->addWidget(m_spi, 3, 0, 1, 2);
    layout->addLayout(grid);
    OkCancel(this, layout);

    // currentIndexChanged also fires for changes made by code, so setting the indexes after the
    // connects could call the Choose methods while the dialog is still being built.
    m_standard->setCurrentIndex(m_c.StandardIndex());
    m_numeric->setCurrentIndex(m_c.NumericIndex());
    m_edge->setCurrentIndex(m_c.EdgeIndex());
    m_spi->setChecked(m_c.SpiOutput());
    // The choice is stored first, because Refresh asks the controller about the new standard.
    connect(m_standard, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_c.ChooseStandard(i);
        Refresh();
    });
    connect(m_numeric, &QComboBox::currentIndexChanged, this, [this](int i) { m_c.ChooseNumeric(i); });
    connect(m_edge, &QComboBox::currentIndexChanged, this, [this](int i) { m_c.ChooseEdge(i); });
    connect(m_spi, &QCheckBox::toggled, this, [this](bool on) { m_c.SetSpiOutput(on); });
    // The controller opens the next dialog itself; this view just forwards the click.
    connect(m_isdb, &QPushButton::clicked, this, [this] { m_c.OpenIsdb(); });
    connect(m_time, &QPushButton::clicked, this, [this] { m_c.OpenTdtTot(); });
    Refresh();
}

// Changes the enabled states and the button text only. The check mark of a disabled SPI box stays
// as it was.
void CQtOthersDialog::Refresh() {
    m_isdb->setEnabled(m_c.IsdbEnabled());
    m_time->setEnabled(m_c.TimeButtonEnabled());
    m_time->setText(Q(m_c.TimeButtonText()));
    m_spi->setEnabled(m_c.SpiEnabled());
}

}  // namespace orbitrax::dialogs::qt
