/*
 * Puts the dummy TSID and the welcome switch of an options model into two widgets; OK runs
 * accept(), which writes both back and closes, while Cancel leaves the model alone.
 */
#include "plexor/ui/qt/CQtOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "plexor/ui/qt/QtTexts.h"

namespace plexor::ui::qt {

CQtOptionsDialog::CQtOptionsDialog(COptionsModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle("OPTION");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_tsId = new QLineEdit(Q(model.DummyTsIdText()));
    // Up to four hex digits, none required: accept() can see a shorter or empty text.
    m_tsId->setInputMask("hhhh");
    form->addRow("Dummy TSID", m_tsId);
    layout->addLayout(form);
    m_welcome = new QCheckBox("  Show \"Welcome\" Window");
    m_welcome->setChecked(model.m_showWelcome);
    layout->addWidget(m_welcome);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CQtOptionsDialog::accept() {
    // A refused TSID keeps the dialog open and leaves the welcome switch unwritten.
    if (!m_model.SetDummyTsIdText(S(m_tsId->text()))) return;  // the mask lets only hex digits in
    m_model.m_showWelcome = m_welcome->isChecked();
    QDialog::accept();
}

}  // namespace plexor::ui::qt
