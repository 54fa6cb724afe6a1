/*
 * Keeps a ratio and a rate in step with the controller. Keystrokes are passed on as typed, while
 * checking waits until the user leaves a field; then an error, if any, is shown and Show writes
 * the controller's texts back. An owner calls Take before accepting, to pick up text the
 * controller has not yet seen.
 */
#include "orbitrax/dialogs/qt/CQtRateFields.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "orbitrax/app/UserInterface.h"
#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtRateFields::CQtRateFields(CRateFields& fields, UserInterface& ui, QWidget* parent)
    : QWidget(parent), m_fields(fields), m_ui(ui) {
    m_num = NumberEdit("numerator", false, this);
    m_den = NumberEdit("denominator", false, this);
    m_rate = NumberEdit("rate", true, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_num);
    row->addWidget(new QLabel("/", this));
    row->addWidget(m_den);
    row->addWidget(new QLabel("x     27.0      =", this));
    row->addWidget(m_rate);
    row->addWidget(new QLabel("(Mbps)", this));
    // textEdited fires for user edits only, so the texts written by Show do not come back as typed
    // input.
    connect(m_num, &QLineEdit::textEdited, this, [this](const QString& t) { m_fields.TypeNumerator(S(t)); });
    connect(m_den, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_fields.TypeDenominator(S(t)); });
    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString& t) { m_fields.TypeRate(S(t)); });
    connect(m_num, &QLineEdit::editingFinished, this, [this] { LeaveRatio(m_den); });
    connect(m_den, &QLineEdit::editingFinished, this, [this] { LeaveRatio(m_num); });
    connect(m_rate, &QLineEdit::editingFinished, this, [this] {
        // Catches text set by code, which textEdited does not report.
        if (m_rate->text() != Q(m_fields.RateText())) m_fields.TypeRate(S(m_rate->text()));
        // Merely tabbing through the rate field must not run LeaveRate.
        if (!m_fields.RateChanged()) return;  // left unchanged
        if (const char* e = m_fields.LeaveRate()) m_ui.ShowMessage(MessageKind::Error, e);
        Show();
    });
    Show();
}

// Moving between the two ratio fields leaves the ratio as typed.
void CQtRateFields::LeaveRatio(QLineEdit* other) {
    // Editing 1 / 2 into 3 / 4 passes through 3 / 2, which is 40.5 Mbps. Returning while focus
    // moves to the other field keeps that halfway ratio from being checked.
    if (QApplication::focusWidget() == other) return;
    m_fields.TypeNumerator(S(m_num->text()));
    m_fields.TypeDenominator(S(m_den->text()));
    // A null result means no error. Show follows in both cases, so the fields end up with the
    // controller's texts.
    if (const char* e = m_fields.LeaveRatio()) m_ui.ShowMessage(MessageKind::Error, e);
    Show();
}

void CQtRateFields::Show() {
    SetTextIfOther(m_num, Q(m_fields.NumeratorText()));
    SetTextIfOther(m_den, Q(m_fields.DenominatorText()));
    SetTextIfOther(m_rate, Q(m_fields.RateText()));
}

// Locks all three fields together, since editing one can change the others.
void CQtRateFields::SetLocked(bool locked) {
    for (QLineEdit* e : {m_num, m_den, m_rate}) SetReadOnly(e, locked);
}

// Reports just the fields that differ from the controller's text, so an untouched field is not
// taken for a typed one.
void CQtRateFields::Take() {
    if (m_num->text() != Q(m_fields.NumeratorText())) m_fields.TypeNumerator(S(m_num->text()));
    if (m_den->text() != Q(m_fields.DenominatorText())) m_fields.TypeDenominator(S(m_den->text()));
    if (m_rate->text() != Q(m_fields.RateText())) m_fields.TypeRate(S(m_rate->text()));
}

}  // namespace orbitrax::dialogs::qt
