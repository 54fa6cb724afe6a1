/*
 * Holds two dialogs: one takes the start moment, the other waits for it. The first gives its date
 * and time to the controller on OK. The second asks its controller once a second whether the
 * moment has come, and closes as accepted when it has or as rejected when the user confirms a
 * cancel.
 */
#include "orbitrax/dialogs/qt/CQtTimerDialog.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtTimerDialog::CQtTimerDialog(CTimerDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("Timer Play/Record");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("Start at", this);
    auto* form = new QHBoxLayout(box);
    const LocalMoment& at = m_c.At();
    m_date = new QDateEdit(QDate(at.year, at.month, at.day), box);
    m_date->setObjectName("date");
    m_date->setCalendarPopup(true);
    m_time = new QTimeEdit(QTime(at.hour, at.minute, at.second), box);
    m_time->setObjectName("time");
    m_time->setDisplayFormat("HH:mm:ss");
    form->addWidget(m_date);
    form->addWidget(m_time);
    layout->addWidget(box);
    OkCancel(this, layout);
}

// Both parts are handed over before Accept, so the controller judges the moment now shown. Until
// then it knows nothing of the edits.
void CQtTimerDialog::accept() {
    const QDate d = m_date->date();
    const QTime t = m_time->time();
    m_c.SetDate(d.year(), d.month(), d.day());
    m_c.SetTime(t.hour(), t.minute(), t.second());
    if (m_c.Accept(m_ui)) QDialog::accept();
}

CQtTimerWaitDialog::CQtTimerWaitDialog(CTimerWaitDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("Timer Play/Record");
    auto* layout = new QVBoxLayout(this);
    auto* mode = new QLabel(Q(m_c.ModeText()), this);
    mode->setObjectName("mode");
    layout->addWidget(mode);
    auto* form = new QFormLayout;
    auto* start = new QLabel(Q(m_c.StartText()), this);
    start->setObjectName("start");
    m_now = new QLabel(this);
    m_now->setObjectName("now");
    form->addRow("Start Time", start);
    form->addRow("Current Time", m_now);
    layout->addLayout(form);
    auto* cancel = new QPushButton("Cancel", this);
    // Goes through the overridden reject(), as the Escape key does, so both ask for confirmation.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { Tick(std::time(nullptr)); });
    m_timer->start();
    // Fills in the current time at once rather than a second later. The result is not used here;
    // closing is left to the timer's ticks.
    m_c.Tick(std::time(nullptr));
    m_now->setText(Q(m_c.NowText()));
}

// Updates the shown time first, so that the last tick is displayed too. When the moment is due,
// the timer is stopped before closing so that no later tick accepts again.
void CQtTimerWaitDialog::Tick(std::time_t now) {
    const bool due = m_c.Tick(now);
    m_now->setText(Q(m_c.NowText()));
    if (!due) return;
    m_timer->stop();
    QDialog::accept();
}

// The timer is stopped only after the user has confirmed; a refused cancel leaves the wait
// running.
void CQtTimerWaitDialog::reject() {
    if (CTimerWaitDialog::ConfirmCancel(m_ui)) {
        m_timer->stop();
        QDialog::reject();
    }
}

}  // namespace orbitrax::dialogs::qt
