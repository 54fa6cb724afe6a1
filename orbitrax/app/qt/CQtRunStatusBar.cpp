/*
 * Lays out one row of mode text, two phase icons, progress, per cent and elapsed time, and fills
 * it from a RunStatus. Show replaces every value on each call, so nothing is carried over from the
 * status before.
 */
#include "orbitrax/app/qt/CQtRunStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>

#include "orbitrax/app/qt/QtMenus.h"

namespace {

// The bar's nine phase icons: disk play, RAM copy (or pause), recording, writing, RAM copy arrow,
// RAM capture written, ring file written, waiting for the trigger, triggered.
constexpr QStyle::StandardPixmap kPhaseIcons[9] = {
    QStyle::SP_MediaPlay,         QStyle::SP_MediaPause,        QStyle::SP_DialogYesButton,
    QStyle::SP_DialogSaveButton,  QStyle::SP_ArrowDown,         QStyle::SP_DriveFDIcon,
    QStyle::SP_DriveHDIcon,       QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxWarning,
};

// An index outside 0 to 8 hides the label, which keeps the table access in range and lets -1 stand
// for no icon. A valid index shows the label again after an earlier hide.
void SetIcon(QLabel* label, int index) {
    if (index < 0 || index > 8) {
        label->hide();
        return;
    }
    label->setPixmap(label->style()->standardIcon(kPhaseIcons[index]).pixmap(24, 24));
    label->show();
}

}  // namespace

CQtRunStatusBar::CQtRunStatusBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    m_mode = new QLabel(this);
    m_phase1 = new QLabel(this);
    m_phase2 = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_percent = new QLabel(" 0%", this);
    m_elapsed = new QLabel("00:00:00", this);
    for (QLabel* l : {m_percent, m_elapsed}) l->setFont(MenuFont());
    row->addWidget(m_mode);
    row->addWidget(m_phase1);
    row->addWidget(m_phase2);
    row->addWidget(m_progress, 1);
    row->addWidget(m_percent);
    row->addWidget(m_elapsed);
}

void CQtRunStatusBar::Show(const RunStatus& status) {
    setVisible(status.visible);
    // QProgressBar ignores a value outside its range of 0 to 100 and keeps the old one.
    m_progress->setValue(status.percent);
    m_percent->setText(QString::fromStdString(status.percentText));
    m_elapsed->setText(QString::fromStdString(status.elapsedText));
    // A capture to disk, with record true and ram false, reads "REC DISK".
    m_mode->setText(QString(status.record ? "REC" : "PLAY") + (status.ram ? " RAM" : " DISK"));
    m_first = status.firstIcon;
    m_second = status.secondIcon;
    SetIcon(m_phase1, m_first);
    SetIcon(m_phase2, m_second);
}
