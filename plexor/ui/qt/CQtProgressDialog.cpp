/*
 * Shows a run's percentage and remaining time and passes a click on Cancel to a callback, leaving
 * the closing to its owner.
 */
#include "plexor/ui/qt/CQtProgressDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "plexor/ui/PlexorUiTexts.h"
#include "plexor/ui/qt/QtTexts.h"

namespace plexor::ui::qt {

CQtProgressDialog::CQtProgressDialog(std::function<void()> cancel, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Executing");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(kExecuting));
    m_bar = new QProgressBar;
    m_bar->setRange(0, 100);
    layout->addWidget(m_bar);
    m_remaining = new QLabel;
    layout->addWidget(m_remaining);
    auto* button = new QPushButton("Cancel");
    layout->addWidget(button, 0, Qt::AlignHCenter);
    // The callback must hold a function, as calling an empty one throws.
    connect(button, &QPushButton::clicked, this, [cancel] { cancel(); });
}

void CQtProgressDialog::Show(const CProgressModel& model) {
    m_bar->setValue(model.Percent());
    m_remaining->setText(Q(model.Remaining()));
    // A dialog the user has closed comes back at the next update, because closing only hides it.
    if (!isVisible()) show();
}

}  // namespace plexor::ui::qt
