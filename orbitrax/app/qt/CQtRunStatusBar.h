#pragma once
// The run-status bar (the progress window) of a playback or capture: progress, per cent, elapsed time,
// the mode icon and the two phase icons, as the frame's RunStatus says.

#include <QWidget>

#include "orbitrax/app/RunStatus.h"

class QLabel;
class QProgressBar;

class CQtRunStatusBar : public QWidget {
    Q_OBJECT

public:
    explicit CQtRunStatusBar(QWidget* parent = nullptr);
    void Show(const RunStatus& status);

    QProgressBar* Progress() const { return m_progress; }
    QLabel* Percent() const { return m_percent; }
    QLabel* Elapsed() const { return m_elapsed; }
    // The phase icons shown now (-1: hidden), as indices into the bar's list of nine.
    int FirstIcon() const { return m_first; }
    int SecondIcon() const { return m_second; }

private:
    QProgressBar* m_progress;
    QLabel* m_percent;
    QLabel* m_elapsed;
    QLabel* m_mode;
    QLabel* m_phase1;
    QLabel* m_phase2;
    int m_first = -1;
    int m_second = -1;
};
