/*
 * Declares the view that turns widget input into controller calls and redraws itself from the
 * controller's answers.
 */
#pragma once
// "Target" over CTargetDialog.

#include <QDialog>

#include "orbitrax/dialogs/CTargetDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace orbitrax::dialogs::qt {

class CQtTargetDialog : public QDialog {
public:
    CQtTargetDialog(CTargetDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    // `typing` is the field whose text must be left as it is; null rewrites all.
    void Refresh(QLineEdit* typing = nullptr);
    void TakeTime();

    // Held by reference, so the controller and the interface must outlive the dialog.
    CTargetDialog& m_c;
    UserInterface& m_ui;
    QLineEdit* m_h;
    QLineEdit* m_m;
    QLineEdit* m_s;
    QLineEdit* m_mb;
    QCheckBox* m_unlimited;
    QComboBox* m_medium;
    QLabel* m_free;
    QSlider* m_slider;
    QLabel* m_percent;
    QLabel* m_preTime;
    QLabel* m_preMb;
    QComboBox* m_format;
    QCheckBox* m_ignoreDvalid;
};

}  // namespace orbitrax::dialogs::qt
