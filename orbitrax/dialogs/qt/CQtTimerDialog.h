#pragma once
// "Timer Play/Record": the start time over CTimerDialog, and the waiting dialog over CTimerWaitDialog.

#include <QDialog>

#include "orbitrax/dialogs/CTimerDialog.h"

class QDateEdit;
class QTimeEdit;
class QLabel;
class QTimer;

namespace orbitrax::dialogs::qt {

class CQtTimerDialog : public QDialog {
public:
    CQtTimerDialog(CTimerDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    CTimerDialog& m_c;
    UserInterface& m_ui;
    QDateEdit* m_date;
    QTimeEdit* m_time;
};

class CQtTimerWaitDialog : public QDialog {
public:
    CQtTimerWaitDialog(CTimerWaitDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void reject() override;
    // One tick of the one-second timer (tests call it with their own time).
    void Tick(std::time_t now);

private:
    CTimerWaitDialog& m_c;
    UserInterface& m_ui;
    QLabel* m_now;
    QTimer* m_timer;
};

}  // namespace orbitrax::dialogs::qt
