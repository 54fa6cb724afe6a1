#include "orbitrax/dialogs/qt/CQtCalibrationPasswordDialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtCalibrationPasswordDialog::CQtCalibrationPasswordDialog(CCalibrationPasswordDialog& controller, UserInterface& ui,
                                                           QWidget* parent)
    : QDialog(parent), m_c(controller), m_ui(ui) {
    setWindowTitle("ISDB-T Calibration Password");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_password = new QLineEdit(this);
    m_password->setObjectName("password");
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow("Password", m_password);
    layout->addLayout(form);
    OkCancel(this, layout);
}

void CQtCalibrationPasswordDialog::accept() {
    m_c.Type(S(m_password->text()));
    if (m_c.Accept(m_ui)) QDialog::accept();
}

}  // namespace orbitrax::dialogs::qt
