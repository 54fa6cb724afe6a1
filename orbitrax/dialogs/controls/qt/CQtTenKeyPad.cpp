#include "orbitrax/dialogs/controls/qt/CQtTenKeyPad.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const kGrid[4][4] = {
    {"7", "8", "9", "CLR"},
    {"4", "5", "6", "BS"},
    {"1", "2", "3", "CNCL"},
    {"0", "", ".", "ENT"},
};
}  // namespace

CQtTenKeyPad::CQtTenKeyPad(QWidget* parent) : QDialog(parent) {
    setWindowTitle("10 Key Pad");
    auto* box = new QVBoxLayout(this);
    m_display = new QLineEdit(this);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    box->addWidget(m_display);
    auto* grid = new QGridLayout;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const std::string text = kGrid[r][c];
            if (text.empty()) continue;
            auto* button = new QPushButton(QString::fromStdString(text), this);
            button->setAutoDefault(false);
            button->setMinimumSize(56, 44);
            connect(button, &QPushButton::clicked, this, [this, text] { Press(text); });
            grid->addWidget(button, r, c);
            m_buttons[text] = button;
        }
    }
    box->addLayout(grid);
    // ENT is the pad's OK: Enter presses it wherever the focus is.
    m_buttons["ENT"]->setDefault(true);
    m_buttons["ENT"]->setFocus();
}

QPushButton* CQtTenKeyPad::Button(const std::string& text) const {
    auto it = m_buttons.find(text);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CQtTenKeyPad::Press(const std::string& button) {
    switch (m_pad.Press(button)) {
        case CTenKeyPad::Result::Enter:
            accept();
            return;
        case CTenKeyPad::Result::Cancel:
            reject();
            return;
        case CTenKeyPad::Result::Open:
            Show();
            return;
    }
}

void CQtTenKeyPad::Show() {
    m_display->setText(QString::fromStdString(m_pad.Text()));
    m_display->setCursorPosition(int(m_pad.Caret()));
}

void CQtTenKeyPad::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    CTenKeyPad::Direction direction{};
    bool arrow = true;
    switch (key) {
        case Qt::Key_Left:
            direction = CTenKeyPad::Direction::Left;
            break;
        case Qt::Key_Right:
            direction = CTenKeyPad::Direction::Right;
            break;
        case Qt::Key_Up:
            direction = CTenKeyPad::Direction::Up;
            break;
        case Qt::Key_Down:
            direction = CTenKeyPad::Direction::Down;
            break;
        default:
            arrow = false;
            break;
    }
    if (arrow) {
        // The focused button is known by its text; on the display field the arrows do nothing.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        const std::string from = focused ? focused->text().toStdString() : std::string();
        if (QPushButton* to = Button(CTenKeyPad::MoveFocus(from, direction)); to && focused) to->setFocus();
        return;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        m_pad.Key(char('0' + (key - Qt::Key_0)));
    } else if (key == Qt::Key_Period || key == Qt::Key_Comma) {
        m_pad.Key('.');
    } else if (key == Qt::Key_Backspace) {
        m_pad.Key('\b');
    } else if (key == Qt::Key_Delete) {
        m_pad.Key('\x7f');
    } else {
        QDialog::keyPressEvent(event);
        return;
    }
    Show();
}
