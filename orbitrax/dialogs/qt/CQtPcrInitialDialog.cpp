/*
 * Edits two numbers as plain text. The fields are loaded once from the controller and go back to
 * it only in accept, so cancelling leaves the controller as it was.
 */
#include "orbitrax/dialogs/qt/CQtPcrInitialDialog.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtPcrInitialDialog::CQtPcrInitialDialog(CPcrInitialDialog& controller, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("PCR Initial Value");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_base = NumberEdit("base", false, this);
    m_base->setText(Q(m_c.BaseText()));
    m_ext = NumberEdit("extension", false, this);
    m_ext->setText(Q(m_c.ExtText()));
    form->addRow("Base Value [33]", m_base);
    form->addRow("Extension Value [9]", m_ext);
    layout->addLayout(form);
    OkCancel(this, layout);
}

// Both texts are handed over before Accept, which therefore judges the pair. If it refuses, the
// dialog stays open with the text as typed.
void CQtPcrInitialDialog::accept() {
    m_c.TypeBase(S(m_base->text()));
    m_c.TypeExt(S(m_ext->text()));
    if (m_c.Accept(m_ui)) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
