#pragma once
// The modeless "Executing" window of a run.

#include <QDialog>
#include <functional>

#include "plexor/ui/CProgressModel.h"

class QLabel;
class QProgressBar;

namespace plexor::ui::qt {

class CQtProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit CQtProgressDialog(std::function<void()> cancel, QWidget* parent = nullptr);
    void Show(const CProgressModel& model);

private:
    QProgressBar* m_bar;
    QLabel* m_remaining;
};

}  // namespace plexor::ui::qt
