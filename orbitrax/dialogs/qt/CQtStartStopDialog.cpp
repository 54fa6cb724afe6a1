/*
 * Lets the user set a start and a stop as counts, as hours, minutes and seconds, or with sliders,
 * and shows the length that results. The controller holds the values: a handler passes the input
 * to it and then calls Refresh, which reads everything back into the widgets. The widget being
 * worked in is handed to Refresh so that it is not rewritten under the user's hands. OK closes the
 * dialog only when the controller accepts.
 */
#include "orbitrax/dialogs/qt/CQtStartStopDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

// Creates the three fields under names such as startH, startM and startS. They are not in a layout
// yet; the constructor places them.
CQtStartStopDialog::TimeRow CQtStartStopDialog::AddTimeRow(const char* name) {
    const QString n(name);
    return {NumberEdit(n + "H", false, this), NumberEdit(n + "M", false, this), NumberEdit(n + "S", false, this)};
}

CQtStartStopDialog::CQtStartStopDialog(CStartStopDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("Start/Stop Position");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_format = new QComboBox(this);
    m_format->setObjectName("format");
    // The order matters: index 0 is taken as the time format, both in the activated handler and in
    // Refresh.
    m_format->addItems({"Time", Q(m_c.CountFormatText())});
    grid->addWidget(new QLabel("Format", this), 0, 0);
    grid->addWidget(m_format, 0, 1);
    m_start = NumberEdit("start", false, this);
    m_stop = NumberEdit("stop", false, this);
    m_length = NumberEdit("length", false, this);
    // The length is an output only, so neither it nor the play time row below gets an edit
    // handler.
    SetReadOnly(m_length, true);
    m_startTime = AddTimeRow("start");
    m_stopTime = AddTimeRow("stop");
    m_playTime = AddTimeRow("play");
    m_startPct = new QLabel(this);
    m_stopPct = new QLabel(this);
    m_lengthPct = new QLabel(this);
    const char* labels[] = {"Start", "Stop", "Play"};
    QLineEdit* counts[] = {m_start, m_stop, m_length};
    TimeRow* times[] = {&m_startTime, &m_stopTime, &m_playTime};
    QLabel* pcts[] = {m_startPct, m_stopPct, m_lengthPct};
    // The three arrays run in parallel: index i is one line of the grid, placed at row i + 1
    // because row 0 holds the format. Counts and times have a column each, and Refresh shows one
    // of the two.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(labels[i], this), i + 1, 0);
        grid->addWidget(counts[i], i + 1, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(times[i]->h);
        row->addWidget(times[i]->m);
        row->addWidget(times[i]->s);
        grid->addLayout(row, i + 1, 2);
        grid->addWidget(pcts[i], i + 1, 3);
    }
    for (QLineEdit* e : {m_playTime.h, m_playTime.m, m_playTime.s}) SetReadOnly(e, true);
    layout->addLayout(grid);

    m_startSlider = new QSlider(Qt::Horizontal, this);
    m_startSlider->setObjectName("startSlider");
    m_stopSlider = new QSlider(Qt::Horizontal, this);
    m_stopSlider->setObjectName("stopSlider");
    for (QSlider* s : {m_startSlider, m_stopSlider}) {
        // The sliders work in whole percent, the unit that PercentOf supplies in Refresh.
        s->setRange(0, 100);
        layout->addWidget(s);
    }
    auto* scale = new QHBoxLayout;
    scale->addWidget(new QLabel("0", this));
    scale->addStretch();
    scale->addWidget(new QLabel("50", this));
    scale->addStretch();
    scale->addWidget(new QLabel("100%", this));
    layout->addLayout(scale);
    auto* thumbs = new QHBoxLayout;
    auto* moveStart = new QRadioButton(" Start", this);
    m_moveStop = new QRadioButton(" Stop", this);
    m_moveStop->setObjectName("moveStop");
    // Set before the toggled signal is connected, so the initial state is not sent back to the
    // controller.
    moveStart->setChecked(!m_c.MovingStop());
    m_moveStop->setChecked(m_c.MovingStop());
    auto* reset = new QPushButton("Reset", this);
    reset->setObjectName("reset");
    thumbs->addWidget(moveStart);
    thumbs->addWidget(m_moveStop);
    thumbs->addStretch();
    thumbs->addWidget(reset);
    layout->addLayout(thumbs);
    OkCancel(this, layout);

    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so Refresh does
    // not trigger this handler again.
    connect(m_format, &QComboBox::activated, this, [this](int i) {
        m_c.SetTimeFormat(i == 0);
        Refresh();
    });
    connect(m_start, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Negative input is raised to 0 before the cast; without that, -5 would wrap to a huge
        // unsigned count.
        m_c.SetStart(uint64_t(std::max<int64_t>(ReadNumber(S(t)), 0)));
        Refresh(m_start);
    });
    connect(m_stop, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_c.SetStop(uint64_t(std::max<int64_t>(ReadNumber(S(t)), 0)));
        Refresh(m_stop);
    });
    // An edit in one field sends the time of the whole row, since the controller takes a single
    // number of seconds.
    for (QLineEdit* e : {m_startTime.h, m_startTime.m, m_startTime.s})
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            m_c.SetStartSeconds(SecondsOf(m_startTime));
            Refresh(e);
        });
    for (QLineEdit* e : {m_stopTime.h, m_stopTime.m, m_stopTime.s})
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            m_c.SetStopSeconds(SecondsOf(m_stopTime));
            Refresh(e);
        });
    // The two radio buttons share a parent and so exclude each other; this one signal therefore
    // reports both choices.
    connect(m_moveStop, &QRadioButton::toggled, this, [this](bool stop) { m_c.SetMovingStop(stop); });
    connect(m_startSlider, &QSlider::sliderMoved, this, [this](int v) {
        // MoveSlider gets only the position, so which end is meant must be set first.
        m_c.SetMovingStop(false);
        m_c.MoveSlider(v);
        Refresh(m_startSlider);
    });
    connect(m_stopSlider, &QSlider::sliderMoved, this, [this](int v) {
        m_c.SetMovingStop(true);
        m_c.MoveSlider(v);
        Refresh(m_stopSlider);
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        m_c.Reset();
        Refresh();
    });
    Refresh();
}

// Fields are weighted and summed without a limit of 59: 1, 2, 3 gives 3600 + 120 + 3 = 3723, and
// 0, 90, 0 gives 5400.
int64_t CQtStartStopDialog::SecondsOf(const TimeRow& row) {
    return ReadNumber(S(row.h->text())) * 3600 + ReadNumber(S(row.m->text())) * 60 + ReadNumber(S(row.s->text()));
}

void CQtStartStopDialog::ShowTime(const TimeRow& row, int64_t seconds, QWidget* typing) {
    // Typing in one field protects its whole row. Otherwise 90 typed as minutes would turn into 01
    // and 30 before the user had finished.
    if (typing == row.h || typing == row.m || typing == row.s) return;
    const Hms t = SplitSeconds(seconds);
    row.h->setText(Q(Format("%02lld", static_cast<long long>(t.hours))));
    row.m->setText(Q(Format("%02d", t.minutes)));
    row.s->setText(Q(Format("%02d", t.seconds)));
}

// Writes the controller's state into the widgets. Without an argument all of them are rewritten,
// as after Reset or a change of format.
void CQtStartStopDialog::Refresh(QWidget* typing) {
    const bool time = m_c.TimeFormat();
    m_format->setCurrentIndex(time ? 0 : 1);
    if (typing != m_start) m_start->setText(QString::number(m_c.Start()));
    if (typing != m_stop) m_stop->setText(QString::number(m_c.Stop()));
    m_length->setText(QString::number(m_c.Length()));
    ShowTime(m_startTime, m_c.SecondsOf(m_c.Start()), typing);
    ShowTime(m_stopTime, m_c.SecondsOf(m_c.Stop()), typing);
    ShowTime(m_playTime, m_c.SecondsOf(m_c.Length()), typing);
    // Only the visibility depends on the format. The hidden fields are kept up to date too, so a
    // switch needs no conversion.
    for (QLineEdit* e : {m_start, m_stop, m_length}) e->setVisible(!time);
    for (const TimeRow* r : {&m_startTime, &m_stopTime, &m_playTime})
        for (QLineEdit* e : {r->h, r->m, r->s}) e->setVisible(time);
    m_startPct->setText(QString("%1%").arg(m_c.PercentOf(m_c.Start())));
    m_stopPct->setText(QString("%1%").arg(m_c.PercentOf(m_c.Stop())));
    m_lengthPct->setText(QString("%1%").arg(m_c.PercentOf(m_c.Length())));
    // The slider being dragged keeps its place. Setting the other one does not call back, as only
    // sliderMoved is connected and setValue does not emit it while the thumb is not held.
    if (typing != m_startSlider) m_startSlider->setValue(m_c.PercentOf(m_c.Start()));
    if (typing != m_stopSlider) m_stopSlider->setValue(m_c.PercentOf(m_c.Stop()));
}

// The controller decides first; when it returns false the dialog stays open with the input as it
// is.
void CQtStartStopDialog::accept() {
    if (m_c.Accept(m_ui)) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
