/*
 * Declares a view whose outcome is read through Choice after it has ended, as a plain accepted
 * result covers two cases.
 */
#pragma once
// "PCR Inaccuracy" over CPcrInaccuracyDialog: "Apply" (OK), "Undo" and "Cancel".

#include <QDialog>

#include "orbitrax/dialogs/CPcrInaccuracyDialog.h"
#include "orbitrax/dialogs/IInstrumentDialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace orbitrax::dialogs::qt {

// A caller that sees Accepted still has to ask Choice whether to apply or undo.
class CQtPcrInaccuracyDialog : public QDialog {
public:
    CQtPcrInaccuracyDialog(CPcrInaccuracyDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;
    void Undo();
    StressChoice Choice() const { return m_choice; }

private:
    void Refresh();
    void Take();

    CPcrInaccuracyDialog& m_c;
    UserInterface& m_ui;
    QComboBox* m_pattern;
    QLineEdit* m_period;
    QLineEdit* m_amplitude;
    QLabel* m_readout;
    QLineEdit* m_width;
    // Starts at Cancel, so any ending other than Apply or Undo needs no code.
    StressChoice m_choice = StressChoice::Cancel;
};

}  // namespace orbitrax::dialogs::qt
