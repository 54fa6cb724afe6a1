/*
 * Edits two sync settings, each a check box with a number beside it. The check boxes reach the
 * controller on each toggle, since they decide which number field is enabled. The numbers are
 * handed over together in accept, where the controller may refuse them and keep the dialog open.
 */
#include "orbitrax/dialogs/qt/CQtNonTsSyncDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/CQtSpinEdit.h"
#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

namespace {
// The spin arrows stay in 16 to 255; a typed value beyond is the controller's to refuse.
CQtSpinEdit* SyncSpin(const QString& name, int64_t value, QWidget* parent) {
    auto* spin = new CQtSpinEdit(name, 16, 255, parent);
    spin->SetValue(value);
    return spin;
}
}  // namespace

CQtNonTsSyncDialog::CQtNonTsSyncDialog(CNonTsSyncDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("Set Non-TS Sync");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_psync = new QCheckBox("Psync Enable", this);
    m_psync->setObjectName("psync");
    // Both check boxes are loaded before their connects, so the initial state is not written back
    // to the controller.
    m_psync->setChecked(m_c.PsyncOn());
    m_interval = SyncSpin("interval", m_c.Interval(), this);
    m_dvalid = new QCheckBox("Dvalid Enable", this);
    m_dvalid->setObjectName("dvalid");
    m_dvalid->setChecked(m_c.DvalidOn());
    m_width = SyncSpin("width", m_c.Width(), this);
    grid->addWidget(m_psync, 0, 0);
    grid->addWidget(new QLabel("Interval", this), 0, 1);
    grid->addWidget(m_interval, 0, 2);
    grid->addWidget(m_dvalid, 1, 0);
    grid->addWidget(new QLabel("Width", this), 1, 1);
    grid->addWidget(m_width, 1, 2);
    layout->addLayout(grid);
    OkCancel(this, layout);
    // The controller must learn the new state before Refresh asks it which fields are enabled.
    connect(m_psync, &QCheckBox::toggled, this, [this](bool on) {
        m_c.SetPsyncOn(on);
        Refresh();
    });
    connect(m_dvalid, &QCheckBox::toggled, this, [this](bool on) {
        m_c.SetDvalidOn(on);
        Refresh();
    });
    Refresh();
}

// Updates just the enabled state. It leaves the numbers alone, so toggling a box does not lose a
// value being typed.
void CQtNonTsSyncDialog::Refresh() {
    m_interval->setEnabled(m_c.IntervalEnabled());
    m_width->setEnabled(m_c.WidthEnabled());
}

// Both values are stored before the controller judges them, including that of a disabled field.
void CQtNonTsSyncDialog::accept() {
    m_c.SetInterval(m_interval->Value());
    m_c.SetWidth(m_width->Value());
    // On refusal the base accept is skipped, so the dialog stays open with the typed values for
    // correction.
    if (m_c.Accept(m_ui)) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
