#pragma once
// "10 Key Pad": the on-screen pad over CTenKeyPad. exec() returns Accepted on "ENT" with the text in
// Text(), Rejected on "CNCL".

#include <QDialog>
#include <map>
#include <string>

#include "orbitrax/dialogs/controls/CTenKeyPad.h"

class QLineEdit;
class QPushButton;

class CQtTenKeyPad : public QDialog {
    Q_OBJECT

public:
    explicit CQtTenKeyPad(QWidget* parent = nullptr);

    std::string Text() const { return m_pad.Text(); }
    QLineEdit* Display() const { return m_display; }
    QPushButton* Button(const std::string& text) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Press(const std::string& button);
    void Show();

    CTenKeyPad m_pad;
    QLineEdit* m_display = nullptr;
    std::map<std::string, QPushButton*> m_buttons;
};
