/*
 * Edits a pattern with its period, amplitude and pulse width, and ends in one of three outcomes
 * kept in m_choice. Pattern and amplitude reach the controller while the user works, because the
 * enabled fields and the read-out depend on them; Take collects all three numbers again on Apply.
 * Undo closes with Accepted too, so callers must read Choice to tell it from Apply.
 */
#include "orbitrax/dialogs/qt/CQtPcrInaccuracyDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

namespace {
// The read-out's Shift-JIS micro sign, shown as the Unicode one.
QString ReadoutText(std::string text) {
    // Example: the bytes "5", 83 CA, "s" become "5", C2 B5, "s" and show as 5µs. Left alone, 83 CA
    // is not valid UTF-8 and would not decode to the sign. Text without the pair passes unchanged,
    // and just the first pair is replaced.
    const auto at = text.find("\x83\xCA");
    if (at != std::string::npos) text.replace(at, 2, "\xC2\xB5");
    return QString::fromUtf8(text);
}
}  // namespace

CQtPcrInaccuracyDialog::CQtPcrInaccuracyDialog(CPcrInaccuracyDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("PCR Inaccuracy");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pattern = new QComboBox(this);
    m_pattern->setObjectName("pattern");
    for (int i = 0; i < CPcrInaccuracyDialog::kPatterns; ++i) m_pattern->addItem(CPcrInaccuracyDialog::PatternText(i));
    m_pattern->setCurrentIndex(m_c.Pattern());
    m_period = NumberEdit("period", false, this);
    m_period->setText(QString::number(m_c.Period()));
    m_amplitude = NumberEdit("amplitude", false, this);
    m_amplitude->setText(QString::number(m_c.Amplitude()));
    m_readout = new QLabel(this);
    m_readout->setObjectName("readout");
    m_width = NumberEdit("pulseWidth", false, this);
    m_width->setText(QString::number(m_c.PulseWidth()));
    grid->addWidget(new QLabel("Pattern", this), 0, 0);
    grid->addWidget(m_pattern, 0, 1);
    grid->addWidget(new QLabel("Period", this), 1, 0);
    grid->addWidget(m_period, 1, 1);
    grid->addWidget(new QLabel("[Packets]", this), 1, 2);
    grid->addWidget(new QLabel("Amplitude", this), 2, 0);
    grid->addWidget(m_amplitude, 2, 1);
    grid->addWidget(m_readout, 2, 2);
    grid->addWidget(new QLabel("Pulse Width", this), 3, 0);
    grid->addWidget(m_width, 3, 1);
    grid->addWidget(new QLabel("[Packets]", this), 3, 2);
    layout->addLayout(grid);
    QDialogButtonBox* buttons = OkCancel(this, layout, "Apply");
    // ActionRole does not end the dialog by itself, so the click is connected to Undo below.
    QPushButton* undo = buttons->addButton("Undo", QDialogButtonBox::ActionRole);
    undo->setObjectName("undo");
    undo->setEnabled(m_c.UndoEnabled());
    connect(undo, &QPushButton::clicked, this, [this] { Undo(); });
    // activated reports user picks only. A setCurrentIndex made by code does not reach the
    // controller this way, and Take does not read the pattern.
    connect(m_pattern, &QComboBox::activated, this, [this](int i) {
        m_c.SetPattern(i);
        Refresh();
    });
    // Connected after the initial setText, so loading the field does not write to the controller.
    // From then on the read-out follows each keystroke.
    connect(m_amplitude, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_c.SetAmplitude(ReadNumber(S(t)));
        m_readout->setText(ReadoutText(m_c.Readout()));
    });
    Refresh();
}

void CQtPcrInaccuracyDialog::Refresh() {
    m_period->setEnabled(m_c.PeriodEnabled());
    m_width->setEnabled(m_c.PulseWidthEnabled());
    m_readout->setText(ReadoutText(m_c.Readout()));
}

// Reads fields that are disabled for the current pattern as well.
void CQtPcrInaccuracyDialog::Take() {
    m_c.SetPeriod(ReadNumber(S(m_period->text())));
    m_c.SetAmplitude(ReadNumber(S(m_amplitude->text())));
    m_c.SetPulseWidth(ReadNumber(S(m_width->text())));
}

void CQtPcrInaccuracyDialog::accept() {
    Take();
    // A refusal leaves the dialog open and m_choice still at Cancel, so cancelling afterwards
    // reports correctly.
    if (!m_c.Accept(m_ui)) return;
    m_choice = StressChoice::Apply;
    QDialog::accept();
}

void CQtPcrInaccuracyDialog::Undo() {
    m_choice = StressChoice::Undo;
    // The qualified call bypasses this class's accept: the typed values are neither taken nor
    // checked, and m_choice is not overwritten with Apply.
    QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
