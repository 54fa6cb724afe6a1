/*
 * Sends each change of file, rate, mode or slots to the model and then redraws the widgets from
 * it, because the model may round the input or change other fields along with it. TakeWidgets
 * collects the TS ID and the delay when OK is pressed, just before the model's checks decide
 * whether the dialog may close.
 */
#include "plexor/ui/qt/CQtEditTsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "plexor/ui/qt/QtTexts.h"

namespace plexor::ui::qt {

namespace {

constexpr int kModes = 7;

// The empty entry for no selection moves the modes down by one, so in the LQ list model index -1
// is row 0 and index 6 is row 7. In the HQ list, rows and model indexes are the same.
void FillModes(QComboBox* box, bool withNone) {
    if (withNone) box->addItem(QString());
    for (int i = 0; i < kModes; ++i) box->addItem(Q(CTsEditModel::ListText(i)));
}

}  // namespace

CQtEditTsDialog::CQtEditTsDialog(CTsEditModel& model, IPlexorUi& ui, ChooseFile chooseFile, QWidget* parent)
    : QDialog(parent), m_model(model), m_ui(ui), m_chooseFile(std::move(chooseFile)) {
    setWindowTitle("Edit TS Information");
    auto* grid = new QGridLayout;
    int row = 0;

    m_path = new QLineEdit;
    m_browse = new QPushButton("...");
    grid->addWidget(new QLabel("File"), row, 0);
    grid->addWidget(m_path, row, 1, 1, 4);
    grid->addWidget(m_browse, row++, 5);

    m_num = new QLineEdit;
    m_den = new QLineEdit;
    // Keeps both numbers within what toUInt can read back. A denominator of 0 passes here and is
    // left for SetFraction to refuse.
    m_num->setValidator(new QIntValidator(0, 2147483647, m_num));
    m_den->setValidator(new QIntValidator(0, 2147483647, m_den));
    m_rate = new QLineEdit;
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(m_num);
    rateRow->addWidget(new QLabel("/"));
    rateRow->addWidget(m_den);
    rateRow->addWidget(new QLabel("x   27.0   ="));
    rateRow->addWidget(m_rate);
    rateRow->addWidget(new QLabel("(Mbps)  @  204"));
    grid->addWidget(new QLabel("Data Rate"), row, 0);
    grid->addLayout(rateRow, row++, 1, 1, 5);

    m_contract = new QLineEdit;
    m_contract->setReadOnly(true);
    m_effective = new QLabel;
    grid->addWidget(new QLabel("Contract Slots"), row, 0);
    grid->addWidget(m_contract, row, 1);
    grid->addWidget(m_effective, row++, 2, 1, 4);

    m_hqMode = new QComboBox;
    FillModes(m_hqMode, false);
    m_hqSlots = new QSpinBox;
    // The box allows a whole frame; the tighter limit of this TS and the rounding to groups are
    // applied by the model when the field is left.
    m_hqSlots->setRange(0, kSlotsPerFrame);
    grid->addWidget(new QLabel("HQ"), row, 0);
    grid->addWidget(m_hqMode, row, 1, 1, 2);
    grid->addWidget(m_hqSlots, row++, 3);

    m_lqMode = new QComboBox;
    FillModes(m_lqMode, true);
    m_lqSlots = new QSpinBox;
    m_lqSlots->setRange(0, kSlotsPerFrame);
    grid->addWidget(new QLabel("LQ"), row, 0);
    grid->addWidget(m_lqMode, row, 1, 1, 2);
    grid->addWidget(m_lqSlots, row++, 3);

    m_tsId = new QLineEdit;
    m_tsId->setInputMask("HHHH");
    grid->addWidget(new QLabel("TS ID"), row, 0);
    grid->addWidget(m_tsId, row++, 1);

    m_delay = new QSpinBox;
    m_delay->setRange(0, 65535);
    grid->addWidget(new QLabel("Initial Delay"), row, 0);
    grid->addWidget(m_delay, row++, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        std::string path;
        TsFileFacts facts;
        // Without a callback, or when it returns false, the model keeps its file and layers.
        if (m_chooseFile && m_chooseFile(path, facts)) m_model.TakeFile(path, facts);
        Refresh();
    });
    connect(m_rate, &QLineEdit::editingFinished, this, [this] {
        if (m_refreshing) return;
        // The result can be ignored: when the text makes no fraction the model keeps the old one,
        // and Refresh puts its rate back in place of the typed text.
        m_model.SetRateText(S(m_rate->text()));
        Refresh();
    });
    // Both fields share this handler, because numerator and denominator only make sense together.
    // Typing 10 / 20 comes back as 1 / 2, with 13.500000 Mbps beside it.
    auto fraction = [this] {
        if (m_refreshing) return;
        m_model.SetFraction(m_num->text().toUInt(), m_den->text().toUInt(), m_ui);
        Refresh();
    };
    connect(m_num, &QLineEdit::editingFinished, this, fraction);
    connect(m_den, &QLineEdit::editingFinished, this, fraction);
    // activated fires only for a choice by the user, not for the setCurrentIndex calls in Refresh,
    // so no check of m_refreshing is needed.
    connect(m_hqMode, &QComboBox::activated, this, [this](int i) {
        m_model.ChooseHqMode(i);
        Refresh();
    });
    connect(m_lqMode, &QComboBox::activated, this, [this](int i) {
        // Undoes the shift of the empty entry: row 0 becomes -1, which clears the LQ layer.
        m_model.ChooseLqMode(i - 1);
        Refresh();
    });
    // Waits until the field is left, so a half-typed number is not rounded. With a group of 2, a
    // typed 7 then comes back as 6.
    connect(m_hqSlots, &QSpinBox::editingFinished, this, [this] {
        if (m_refreshing) return;
        m_model.SetHqSlots(m_hqSlots->value());
        Refresh();
    });
    connect(m_lqSlots, &QSpinBox::editingFinished, this, [this] {
        if (m_refreshing) return;
        m_model.SetLqSlots(m_lqSlots->value());
        Refresh();
    });
    Refresh();
}

void CQtEditTsDialog::Refresh() {
    // Disabling a field that has the focus can raise its editingFinished in the middle of this
    // method. The flag makes those handlers return, so half-updated widgets are not written back
    // to the model.
    m_refreshing = true;
    const bool fixed = m_model.LayersFixed();
    m_path->setText(Q(m_model.Path()));
    m_path->setReadOnly(m_model.PathFixed());
    m_browse->setEnabled(!m_model.PathFixed());
    m_num->setText(QString::number(m_model.RateNum()));
    m_den->setText(QString::number(m_model.RateDen()));
    m_rate->setText(Q(m_model.RateText()));
    for (QLineEdit* e : {m_num, m_den, m_rate}) e->setReadOnly(fixed);
    m_contract->setText(QString::number(m_model.ContractSlots()));
    m_effective->setText(Q(m_model.EffectiveText()));
    m_hqMode->setCurrentIndex(m_model.HqIndex());
    m_hqSlots->setValue(int(m_model.HqSlots()));
    // The arrows step by a whole group, so they move from one valid slot count to the next.
    m_hqSlots->setSingleStep(int(CTsEditModel::Group(m_model.HqIndex())));
    m_lqMode->setCurrentIndex(m_model.LqIndex() + 1);
    m_lqSlots->setValue(int(m_model.LqSlots()));
    m_lqSlots->setSingleStep(int(CTsEditModel::Group(m_model.LqIndex())));
    m_hqMode->setEnabled(!fixed);
    m_lqMode->setEnabled(!fixed);
    m_hqSlots->setEnabled(!fixed);
    m_lqSlots->setEnabled(!fixed && m_model.LqEnabled());
    m_tsId->setText(Q(m_model.TsIdText()));
    // The ID is locked only when both the path and the layers are fixed; an existing TS whose
    // layers may change keeps it editable.
    m_tsId->setReadOnly(m_model.PathFixed() && fixed);
    m_delay->setValue(int(m_model.Delay()));
    m_delay->setEnabled(m_model.DelayEnabled());
    m_refreshing = false;
}

void CQtEditTsDialog::TakeWidgets() {
    bool ok = false;
    const uint id = m_tsId->text().toUInt(&ok, 16);
    // Text that is not a hex number leaves the model's ID unchanged; the mask's four digits at
    // most always fit 16 bits.
    if (ok) m_model.SetTsId(static_cast<uint16_t>(id));
    m_model.SetDelay(m_delay->value());
}

// The widgets must be taken over first, since Accept judges the model and not the screen. A
// refusal leaves the dialog open with the input intact.
void CQtEditTsDialog::accept() {
    TakeWidgets();
    if (m_model.Accept(m_ui)) QDialog::accept();
}

}  // namespace plexor::ui::qt
