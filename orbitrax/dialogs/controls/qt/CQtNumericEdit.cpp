#include "orbitrax/dialogs/controls/qt/CQtNumericEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include "orbitrax/dialogs/controls/qt/CQtTenKeyPad.h"
#include "orbitrax/dialogs/controls/qt/ModalRun.h"

CQtNumericEdit::CQtNumericEdit(QWidget* parent, bool decimal) : QLineEdit(parent), m_model(decimal) {}

void CQtNumericEdit::SetReadOnlyField(bool readOnly) {
    m_model.SetReadOnly(readOnly);
    setReadOnly(readOnly);
    QPalette p = palette();
    p.setColor(QPalette::Base, readOnly ? QApplication::palette().color(QPalette::Button)
                                        : QApplication::palette().color(QPalette::Base));
    setPalette(p);
}

int64_t CQtNumericEdit::Value() {
    Load();
    return m_model.Value();
}

void CQtNumericEdit::SetValue(uint64_t value) {
    m_model.SetValue(value);
    Store();
}

void CQtNumericEdit::Load() {
    m_model.SetText(text().toStdString());
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionStart() + int(selectedText().size()) : cursorPosition();
    m_model.Select(size_t(start), size_t(end));
}

void CQtNumericEdit::Store() {
    setText(QString::fromStdString(m_model.Text()));
    if (m_model.SelStart() == m_model.SelEnd()) {
        setCursorPosition(int(m_model.SelEnd()));
    } else {
        setSelection(int(m_model.SelStart()), int(m_model.SelEnd() - m_model.SelStart()));
    }
    if (m_model.Modified()) setModified(true);
}

void CQtNumericEdit::StoreEdited(const QString& before) {
    Store();
    if (text() != before) Q_EMIT textEdited(text());
}

bool CQtNumericEdit::OpenPad() {
    if (m_model.ReadOnly()) return false;
    CQtTenKeyPad pad(this);
    if (ExecModal(pad) != QDialog::Accepted) return false;
    const QString before = text();
    Load();
    m_model.TakePadText(pad.Text());
    StoreEdited(before);
    return true;
}

void CQtNumericEdit::keyPressEvent(QKeyEvent* event) {
    const QString before = text();
    Load();
    bool handled = true;
    switch (event->key()) {
        case Qt::Key_Space:
            OpenPad();
            return;
        case Qt::Key_Left:
            m_model.Press(CNumericEdit::Key::Left);
            break;
        case Qt::Key_Right:
            m_model.Press(CNumericEdit::Key::Right);
            break;
        case Qt::Key_Up:
            m_model.Press(CNumericEdit::Key::Up);
            break;
        case Qt::Key_Down:
            m_model.Press(CNumericEdit::Key::Down);
            break;
        case Qt::Key_Backspace:
            if (!m_model.Type('\b')) QApplication::beep();
            break;
        default: {
            const QString t = event->text();
            if (t.size() != 1 || !t[0].isPrint()) {
                handled = false;
                break;
            }
            if (!m_model.Type(char(t[0].toLatin1()))) QApplication::beep();
            break;
        }
    }
    if (!handled) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    StoreEdited(before);
}
