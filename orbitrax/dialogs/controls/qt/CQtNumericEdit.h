#pragma once
// The numeric edit control: a line edit over CNumericEdit. Space opens the ten-key pad; the arrows step
// the digits; refused characters beep. Read-only fields take the button face's colour. Whatever the user
// changes (typing, the arrows, the pad's ENT) is told as textEdited, as for typing into a plain line edit.

#include <QLineEdit>

#include "orbitrax/dialogs/controls/CNumericEdit.h"

class CQtNumericEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CQtNumericEdit(QWidget* parent = nullptr, bool decimal = false);

    void SetDecimal(bool decimal) { m_model.SetDecimal(decimal); }
    void SetReadOnlyField(bool readOnly);
    int64_t Value();
    void SetValue(uint64_t value);
    // Opens the ten-key pad (Space does it); true when it ended with ENT.
    bool OpenPad();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Load();                              // the view's text and selection into the model
    void Store();                             // and back
    void StoreEdited(const QString& before);  // and tell a change the user made

    CNumericEdit m_model;
};
