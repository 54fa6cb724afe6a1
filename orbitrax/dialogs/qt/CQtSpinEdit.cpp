/*
 * Joins a numeric edit and two small arrow buttons into one field that steps by one. The shown
 * text is the only store of the value: Step reads it, adds, clamps and writes it back through
 * SetValue.
 */
#include "orbitrax/dialogs/qt/CQtSpinEdit.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/controls/qt/CQtNumericEdit.h"
#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtSpinEdit::CQtSpinEdit(const QString& name, int64_t min, int64_t max, QWidget* parent)
    : QWidget(parent), m_min(min), m_max(max) {
    m_edit = NumberEdit(name, false, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setObjectName(name + "Up");
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setObjectName(name + "Down");
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);                              // the keys stay with the field
        b->setFixedSize(20, (m_edit->sizeHint().height() + 1) / 2);  // the pair as tall as the field
        arrows->addWidget(b);
    }
    row->addLayout(arrows);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

int64_t CQtSpinEdit::Value() const {
    return ReadNumber(S(m_edit->text()));
}

void CQtSpinEdit::SetValue(int64_t value) {
    SetTextIfOther(m_edit, QString::number(value));
}

void CQtSpinEdit::Step(int by) {
    // The arrows stay clickable when only the edit is read-only, so the refusal has to be made
    // here.
    if (m_edit->isReadOnly() || !isEnabled()) return;
    // The sum is clamped, not the typed value: with a range of 0 to 10 and 25 typed in, either
    // arrow gives 10.
    const int64_t v = std::clamp(Value() + by, m_min, m_max);
    const QString before = m_edit->text();
    SetValue(v);
    // QLineEdit does not emit textEdited for setText, so it is emitted by hand, and only when the
    // text has changed.
    if (m_edit->text() != before) Q_EMIT m_edit->textEdited(m_edit->text());
}

}  // namespace orbitrax::dialogs::qt
