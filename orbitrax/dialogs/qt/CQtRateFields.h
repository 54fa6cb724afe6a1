#pragma once
// The row "numerator / denominator x 27.0 = rate (Mbps)" over CRateFields, shared by the Clock and
// Default Clock views. Leaving a field hands it to the controller; its refusals appear in an error box.

#include <QWidget>
#include <functional>

#include "orbitrax/dialogs/CRateFields.h"

class QLineEdit;
class UserInterface;

namespace orbitrax::dialogs::qt {

class CQtRateFields : public QWidget {
public:
    CQtRateFields(CRateFields& fields, UserInterface& ui, QWidget* parent = nullptr);

    void Show();  // the controller's texts into the fields
    void SetLocked(bool locked);
    // Typed text into the controller (before OK).
    void Take();
    QLineEdit* Numerator() const { return m_num; }
    QLineEdit* Denominator() const { return m_den; }
    QLineEdit* Rate() const { return m_rate; }

private:
    void LeaveRatio(QLineEdit* other);

    CRateFields& m_fields;
    UserInterface& m_ui;
    QLineEdit* m_num;
    QLineEdit* m_den;
    QLineEdit* m_rate;
};

}  // namespace orbitrax::dialogs::qt
