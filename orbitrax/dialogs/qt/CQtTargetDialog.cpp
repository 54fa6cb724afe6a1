/*
 * Edits a recording's size, medium and trigger position through one controller. Handlers pass the
 * input on and call Refresh, which writes the controller's state back, so the effect of one
 * setting on the others is seen at once. The check box and the slider also signal when Refresh
 * sets them; Qt does so only on a real change, which ends the round trip once widget and
 * controller agree.
 */
#include "orbitrax/dialogs/qt/CQtTargetDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtTargetDialog::CQtTargetDialog(CTargetDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("Target");
    auto* layout = new QVBoxLayout(this);
    auto* sizeBox = new QGroupBox("Record Size", this);
    auto* grid = new QGridLayout(sizeBox);
    m_h = NumberEdit("hours", false, sizeBox);
    m_m = NumberEdit("minutes", false, sizeBox);
    m_s = NumberEdit("seconds", false, sizeBox);
    m_mb = NumberEdit("sizeMB", false, sizeBox);
    auto* time = new QHBoxLayout;
    time->addWidget(m_h);
    time->addWidget(new QLabel(":", sizeBox));
    time->addWidget(m_m);
    time->addWidget(new QLabel(":", sizeBox));
    time->addWidget(m_s);
    time->addWidget(new QLabel("[h:m:s]", sizeBox));
    grid->addLayout(time, 0, 0, 1, 3);
    grid->addWidget(m_mb, 1, 0);
    grid->addWidget(new QLabel("[MB]", sizeBox), 1, 1);
    m_unlimited = new QCheckBox("Without Limit", sizeBox);
    m_unlimited->setObjectName("unlimited");
    grid->addWidget(m_unlimited, 1, 2);
    m_format = new QComboBox(sizeBox);
    m_format->setObjectName("format");
    // Index 1 means by size in both the activated handler and Refresh; keep the order the same in
    // all three places.
    m_format->addItems({"Time", "File Size"});
    grid->addWidget(new QLabel("Format", sizeBox), 2, 0);
    grid->addWidget(m_format, 2, 1);
    m_medium = new QComboBox(sizeBox);
    m_medium->setObjectName("medium");
    // Index 0 is RAM, which the handler turns into true for ChooseMedium and Refresh maps back
    // from Ram().
    m_medium->addItems({"RAM", "Disk"});
    m_free = new QLabel(sizeBox);
    m_free->setObjectName("free");
    grid->addWidget(m_medium, 3, 0);
    grid->addWidget(m_free, 3, 1, 1, 2);
    layout->addWidget(sizeBox);

    auto* trigBox = new QGroupBox("Trigger Position", this);
    auto* trig = new QGridLayout(trigBox);
    m_slider = new QSlider(Qt::Horizontal, trigBox);
    m_slider->setObjectName("trigger");
    m_slider->setRange(0, 100);
    m_slider->setPageStep(10);
    m_percent = new QLabel(trigBox);
    m_percent->setObjectName("percent");
    m_preTime = new QLabel(trigBox);
    m_preTime->setObjectName("preTime");
    m_preMb = new QLabel(trigBox);
    m_preMb->setObjectName("preMB");
    trig->addWidget(m_slider, 0, 0, 1, 2);
    trig->addWidget(m_percent, 0, 2);
    trig->addWidget(new QLabel("Pre-trigger [h:m:s]", trigBox), 1, 0);
    trig->addWidget(m_preTime, 1, 1);
    trig->addWidget(new QLabel("[MB]", trigBox), 2, 0);
    trig->addWidget(m_preMb, 2, 1);
    layout->addWidget(trigBox);
    m_ignoreDvalid = new QCheckBox("Ignore Dvalid", this);
    m_ignoreDvalid->setObjectName("ignoreDvalid");
    // Read once here, before the signal is connected; Refresh does not touch this box.
    m_ignoreDvalid->setEnabled(m_c.IgnoreDvalidEnabled());
    m_ignoreDvalid->setChecked(m_c.IgnoreDvalid());
    layout->addWidget(m_ignoreDvalid);
    OkCancel(this, layout);

    // The edited field is passed to Refresh, so the time fields are left alone while the size in
    // megabytes follows.
    for (QLineEdit* e : {m_h, m_m, m_s})
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            TakeTime();
            Refresh(e);
        });
    connect(m_mb, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_c.SetSizeMB(ReadNumber(S(t)));
        Refresh(m_mb);
    });
    // Also runs when Refresh changes the tick. The controller then gets back the value it has just
    // reported.
    connect(m_unlimited, &QCheckBox::toggled, this, [this](bool on) {
        m_c.SetUnlimited(on);
        Refresh();
    });
    connect(m_format, &QComboBox::activated, this, [this](int i) {
        m_c.SetBySize(i == 1);
        Refresh();
    });
    connect(m_medium, &QComboBox::activated, this, [this](int i) {
        m_c.ChooseMedium(i == 0);
        Refresh();
    });
    // valueChanged is used so that dragging, keys and clicks beside the thumb all count, at the
    // price of also firing for setValue in Refresh.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        m_c.SetPercent(v);
        Refresh();
    });
    connect(m_ignoreDvalid, &QCheckBox::toggled, this, [this](bool on) { m_c.SetIgnoreDvalid(on); });
    Refresh();
}

// Hands over all three fields together, whichever was edited, because SetTime takes the time as a
// whole.
void CQtTargetDialog::TakeTime() {
    m_c.SetTime(ReadNumber(S(m_h->text())), ReadNumber(S(m_m->text())), ReadNumber(S(m_s->text())));
}

// Shows the controller's state in full, except for the text of the field that is being typed into.
void CQtTargetDialog::Refresh(QLineEdit* typing) {
    const Hms t = SplitSeconds(m_c.Seconds());
    const bool editable = m_c.SizeEditable();
    // Typing in one time field holds back all three, so that a half-typed value is not padded or
    // carried into its neighbours.
    if (typing != m_h && typing != m_m && typing != m_s) {
        m_h->setText(Q(Format("%02lld", static_cast<long long>(t.hours))));
        m_m->setText(Q(Format("%02d", t.minutes)));
        m_s->setText(Q(Format("%02d", t.seconds)));
    }
    if (typing != m_mb) m_mb->setText(QString::number(m_c.SizeMB()));
    // At most one of the two size forms can be written: by time the megabytes are read-only, by
    // size the time is. When the size is not editable, both are locked.
    for (QLineEdit* e : {m_h, m_m, m_s}) SetReadOnly(e, !editable || m_c.BySize());
    SetReadOnly(m_mb, !editable || !m_c.BySize());
    m_unlimited->setChecked(m_c.Unlimited());
    m_format->setCurrentIndex(m_c.BySize() ? 1 : 0);
    m_medium->setCurrentIndex(m_c.Ram() ? 0 : 1);
    m_free->setText(Q(m_c.FreeText()));
    // If the slider stands at 0 and the controller reports 30, this sends 30 back and runs a
    // nested Refresh. There the slider already stands at 30, so no further signal follows.
    m_slider->setValue(m_c.Percent());
    m_percent->setText(Q(m_c.PercentText()));
    m_preTime->setText(Q(HmsText(m_c.PreTriggerSeconds())));
    m_preMb->setText(QString::number(m_c.PreTriggerMB()));
}

// The dialog closes only when the controller accepts; otherwise it stays open for correction.
void CQtTargetDialog::accept() {
    if (m_c.Accept(m_ui)) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
