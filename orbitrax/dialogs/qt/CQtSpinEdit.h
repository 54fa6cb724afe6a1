#pragma once
// A number field with its up-down buttons: the numeric edit control (named as the field) and two arrow
// buttons that step the value by one within [min, max]. Typing is not held to the range: what lies
// outside it is the controller's to refuse, with its own text. A step is told as the edit's textEdited.

#include <QWidget>
#include <cstdint>

class CQtNumericEdit;
class QToolButton;

namespace orbitrax::dialogs::qt {

class CQtSpinEdit : public QWidget {
public:
    CQtSpinEdit(const QString& name, int64_t min, int64_t max, QWidget* parent = nullptr);

    CQtNumericEdit* Edit() const { return m_edit; }
    int64_t Value() const;
    void SetValue(int64_t value);
    // The arrows' step: +1 up, -1 down.
    void Step(int by);

private:
    CQtNumericEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
    int64_t m_min, m_max;
};

}  // namespace orbitrax::dialogs::qt
