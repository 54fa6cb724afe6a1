/*
 * Offers a choice of modes with a date and a time. A click on a mode reaches the controller at
 * once and may enable or disable the pickers, while date and time are handed over only on OK.
 */
#include "orbitrax/dialogs/qt/CQtTdtTotDialog.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtTdtTotDialog::CQtTdtTotDialog(CTdtTotDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("TDT/TOT");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(Q(m_c.GroupText()), this);
    box->setObjectName("group");
    auto* grid = new QGridLayout(box);
    m_mode = new QButtonGroup(this);
    for (int i = 0; i < CTdtTotDialog::kModes; ++i) {
        auto* radio = new QRadioButton(CTdtTotDialog::ModeText(i), box);
        radio->setObjectName(QString("mode%1").arg(i));
        // The button's id is the mode number itself, so clicks and Mode() need no translation.
        m_mode->addButton(radio, i);
        grid->addWidget(radio, i, 0, 1, 2);
    }
    const LocalMoment& at = m_c.At();
    m_date = new QDateEdit(QDate(at.year, at.month, at.day), box);
    m_date->setObjectName("date");
    m_date->setDisplayFormat("yyyy/MM/dd");
    m_date->setMinimumDate(QDate(1900, 1, 1));
    m_time = new QTimeEdit(QTime(at.hour, at.minute, at.second), box);
    m_time->setObjectName("time");
    m_time->setDisplayFormat("HH:mm:ss");
    grid->addWidget(m_date, 3, 0);
    grid->addWidget(m_time, 3, 1);
    layout->addWidget(box);
    OkCancel(this, layout);
    // idClicked comes from clicks and not from setChecked, so Refresh does not call this handler
    // again.
    connect(m_mode, &QButtonGroup::idClicked, this, [this](int id) {
        m_c.ChooseMode(id);
        Refresh();
    });
    Refresh();
}

void CQtTdtTotDialog::Refresh() {
    // button() returns null for an id not in the group; the selection is then left unchanged.
    if (QAbstractButton* b = m_mode->button(m_c.Mode())) b->setChecked(true);
    m_date->setEnabled(m_c.PickersEnabled());
    m_time->setEnabled(m_c.PickersEnabled());
}

// The pickers are read here even when disabled. After Cancel the controller keeps its earlier date
// and time, but a mode already clicked stays chosen.
void CQtTdtTotDialog::accept() {
    const QDate d = m_date->date();
    const QTime t = m_time->time();
    m_c.SetDate(d.year(), d.month(), d.day());
    m_c.SetTime(t.hour(), t.minute(), t.second());
    if (m_c.Accept(m_ui)) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
