#pragma once
// "Start/Stop Position" over CStartStopDialog. The two-thumb slider is drawn as two sliders on one
// scale, the radio buttons choosing which one the keys move.

#include <QDialog>

#include "orbitrax/dialogs/CStartStopDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace orbitrax::dialogs::qt {

class CQtStartStopDialog : public QDialog {
public:
    CQtStartStopDialog(CStartStopDialog& controller, UserInterface& ui, QWidget* parent = nullptr);
    void accept() override;

private:
    struct TimeRow {
        QLineEdit* h;
        QLineEdit* m;
        QLineEdit* s;
    };
    TimeRow AddTimeRow(const char* name);
    void Refresh(QWidget* typing = nullptr);
    void ShowTime(const TimeRow& row, int64_t seconds, QWidget* typing);
    static int64_t SecondsOf(const TimeRow& row);

    CStartStopDialog& m_c;
    UserInterface& m_ui;
    QComboBox* m_format;
    QLineEdit* m_start;
    QLineEdit* m_stop;
    QLineEdit* m_length;
    TimeRow m_startTime{};
    TimeRow m_stopTime{};
    TimeRow m_playTime{};
    QLabel* m_startPct;
    QLabel* m_stopPct;
    QLabel* m_lengthPct;
    QSlider* m_startSlider;
    QSlider* m_stopSlider;
    QRadioButton* m_moveStop;
};

}  // namespace orbitrax::dialogs::qt
