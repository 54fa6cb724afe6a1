#include "orbitrax/dialogs/qt/CQtCalibrationDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/controls/qt/CQtNumericEdit.h"
#include "orbitrax/dialogs/qt/CQtSpinEdit.h"
#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

namespace {
using F = CCalibrationDialog::Field;
int& FieldOf(DacValues& v, int f) {
    int* fields[] = {&v.iCoarse, &v.iFine, &v.iOffset, &v.qCoarse, &v.qFine, &v.qOffset};
    return *fields[f];
}
}  // namespace

CQtCalibrationDialog::CQtCalibrationDialog(CCalibrationDialog& controller, QWidget* parent)
    : QDialog(parent), m_c(controller) {
    setWindowTitle("ISDB-T Clibration");
    auto* layout = new QVBoxLayout(this);
    auto* channelRow = new QHBoxLayout;
    m_channel = new QComboBox(this);
    m_channel->setObjectName("channel");
    for (int i = 0; i < CCalibrationDialog::kChannels; ++i)
        m_channel->addItem(QString::number(CCalibrationDialog::kFirstChannel + i));
    auto* prev = new QPushButton("<", this);
    auto* next = new QPushButton(">", this);
    next->setObjectName("next");
    channelRow->addWidget(new QLabel("Reference Frequency", this));
    channelRow->addWidget(prev);
    channelRow->addWidget(m_channel);
    channelRow->addWidget(next);
    layout->addLayout(channelRow);

    const char* names[] = {"iCoarse", "iFine", "iOffset", "qCoarse", "qFine", "qOffset"};
    for (int f = 0; f < 6; ++f) {
        const CCalibrationDialog::Range r = CCalibrationDialog::FieldRange(F(f));
        auto* spin = new CQtSpinEdit(names[f], r.min, r.max, this);  // typing beyond is the card's to refuse
        spin->setEnabled(m_c.ValuesShown());
        m_fields[size_t(f)] = spin;
        connect(spin->Edit(), &QLineEdit::textEdited, this, [this, f](const QString& t) {
            if (m_refreshing) return;
            m_c.Change(F(f), int(ReadNumber(S(t))));
            Refresh(f);
        });
    }
    auto* grid = new QGridLayout;
    const char* groups[] = {"DAC (I) Gain", "DAC (I) Offset", "DAC (Q) Gain", "DAC (Q) Offset"};
    const int first[] = {F::kICoarse, F::kIOffset, F::kQCoarse, F::kQOffset};
    for (int g = 0; g < 4; ++g) {
        grid->addWidget(new QLabel(groups[g], this), g, 0);
        grid->addWidget(m_fields[size_t(first[g])], g, 1);
        if (first[g] == F::kICoarse || first[g] == F::kQCoarse)
            grid->addWidget(m_fields[size_t(first[g] + 1)], g, 2);
    }
    layout->addLayout(grid);
    auto* signal = new QCheckBox("Cal Signal", this);
    signal->setObjectName("calSignal");
    for (QWidget* w : std::initializer_list<QWidget*>{m_channel, prev, next, signal})
        w->setEnabled(m_c.ValuesShown());
    layout->addWidget(signal);
    OkCancel(this, layout, "Save");

    connect(m_channel, &QComboBox::activated, this, [this](int i) {
        m_c.SelectChannel(i);
        Refresh();
    });
    connect(prev, &QPushButton::clicked, this, [this] {
        m_c.Previous();
        Refresh();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        m_c.Next();
        Refresh();
    });
    connect(signal, &QCheckBox::toggled, this, [this](bool on) { m_c.SetCalSignal(on); });
    Refresh();
}

void CQtCalibrationDialog::Refresh(int typing) {
    m_refreshing = true;
    m_channel->setCurrentIndex(m_c.ChannelIndex());
    DacValues v = m_c.Values();
    for (int f = 0; f < 6; ++f) {
        CQtSpinEdit* field = m_fields[size_t(f)];
        // "-" or "" on the way to a number reads as the 0 the card holds: the text stays as typed.
        if (f == typing && field->Value() == FieldOf(v, f)) continue;
        field->SetValue(FieldOf(v, f));
    }
    m_refreshing = false;
}

void CQtCalibrationDialog::accept() {
    if (m_c.Save()) QDialog::accept();
}

void CQtCalibrationDialog::reject() {
    if (m_c.Cancel()) QDialog::reject();
}

}  // namespace orbitrax::dialogs::qt
