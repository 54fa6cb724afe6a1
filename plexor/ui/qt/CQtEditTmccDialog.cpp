/*
 * Fills the widgets from the model once, in the constructor, and stores them back in accept, which
 * makes no checks of its own. The flag is also passed on as soon as it changes, because the model
 * decides whether the four hex fields are enabled.
 */
#include "plexor/ui/qt/CQtEditTmccDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace plexor::ui::qt {

namespace {
// The range comes before the value, because a spin box clamps a value to the range it has at that
// moment: with a maximum of 31, a value of 40 would show as 31.
QSpinBox* Spin(int max, int value) {
    auto* s = new QSpinBox;
    s->setRange(0, max);
    s->setValue(value);
    return s;
}
}  // namespace

CQtEditTmccDialog::CQtEditTmccDialog(CTmccEditModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle("Edit TMCC Information");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_order = Spin(31, model.Order());
    m_switchOn = Spin(1, model.SwitchOn());
    auto* orderLabel = new QLabel("Order of Change");
    grid->addWidget(orderLabel, 0, 0);
    grid->addWidget(m_order, 0, 1);
    grid->addWidget(new QLabel("Switch On Control Signal"), 1, 0);
    grid->addWidget(m_switchOn, 1, 1);
    // A hidden box still holds the value it was given, and accept reads it like a visible one.
    orderLabel->setVisible(model.OrderShown());
    m_order->setVisible(model.OrderShown());
    layout->addLayout(grid);

    auto* upLink = new QGroupBox(model.UpLinkIsReserve() ? "Reserve" : "Up-Link Control");
    auto* upGrid = new QGridLayout(upLink);
    const char* names[4] = {"SideDiversity", "Main UpLink", "Sub UpLink", "Reserve"};
    for (int i = 0; i < 4; ++i) {
        // The boxes run from the highest bit on the left to the lowest on the right: i = 0 shows
        // bit 3 and i = 3 shows bit 0. accept must use the same 3 - i, or the bits would come back
        // mirrored.
        m_upLink[i] = Spin(1, model.UpLinkBit(3 - i) ? 1 : 0);
        const QString label = model.UpLinkIsReserve() ? (i == 0 ? "MSB" : i == 3 ? "LSB" : "") : names[i];
        upGrid->addWidget(new QLabel(label), 0, i);
        upGrid->addWidget(m_upLink[i], 1, i);
    }
    layout->addWidget(upLink);

    auto* ext = new QGroupBox("Expanded Information");
    auto* extGrid = new QGridLayout(ext);
    m_flag = Spin(1, model.ExtFlag());
    extGrid->addWidget(new QLabel("Flag"), 0, 0);
    extGrid->addWidget(m_flag, 0, 1);
    extGrid->addWidget(new QLabel("Field  (61 bits, Hex)"), 1, 0);
    for (int i = 0; i < 4; ++i) {
        // Pads each word to four upper-case hex digits, so 0x1A shows as 001A and fits the four
        // places of the input mask.
        m_field[i] = new QLineEdit(QString("%1").arg(model.ExtWord(i), 4, 16, QChar('0')).toUpper());
        m_field[i]->setInputMask("HHHH");
        extGrid->addWidget(m_field[i], 1, 1 + i);
    }
    extGrid->addWidget(new QLabel("MSB"), 2, 1);
    extGrid->addWidget(new QLabel("LSB"), 2, 4);
    ext->setVisible(model.ExtensionShown());
    layout->addWidget(ext);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_flag, &QSpinBox::valueChanged, this, [this](int v) {
        m_model.SetExtFlag(v);
        EnableField();
    });
    if (model.ReadOnly()) {
        for (QSpinBox* s : {m_order, m_switchOn, m_flag, m_upLink[0], m_upLink[1], m_upLink[2], m_upLink[3]}) s->setReadOnly(true);
    }
    // The boxes got their values before valueChanged was connected, so the initial state of the
    // hex fields has to be set here.
    EnableField();
}

void CQtEditTmccDialog::EnableField() {
    for (QLineEdit* f : m_field) f->setEnabled(m_model.ExtensionFieldEnabled());
}

void CQtEditTmccDialog::accept() {
    m_model.SetOrder(m_order->value());
    m_model.SetSwitchOn(m_switchOn->value());
    for (int i = 0; i < 4; ++i) m_model.SetUpLinkBit(3 - i, m_upLink[i]->value() != 0);
    m_model.SetExtFlag(m_flag->value());
    // The text is read as base 16 to match how it was shown; an emptied field converts to 0.
    for (int i = 0; i < 4; ++i) m_model.SetExtWord(i, static_cast<uint16_t>(m_field[i]->text().toUInt(nullptr, 16)));
    QDialog::accept();
}

}  // namespace plexor::ui::qt
