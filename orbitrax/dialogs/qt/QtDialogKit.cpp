/*
 * Supplies the dialog views with uniformly built number fields and button rows, and with setters
 * that take care of a field's look and caret.
 */
#include "orbitrax/dialogs/qt/QtDialogKit.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

#include "orbitrax/dialogs/controls/qt/CQtNumericEdit.h"

namespace orbitrax::dialogs::qt {

CQtNumericEdit* NumberEdit(const QString& name, bool decimal, QWidget* parent) {
    auto* edit = new CQtNumericEdit(parent, decimal);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// A numeric edit has its own way of becoming read-only; any other line edit is locked here and
// given the button colour as background.
void SetReadOnly(QLineEdit* edit, bool readOnly) {
    if (auto* number = qobject_cast<CQtNumericEdit*>(edit)) {
        number->SetReadOnlyField(readOnly);
        return;
    }
    edit->setReadOnly(readOnly);
    edit->setBackgroundRole(readOnly ? QPalette::Button : QPalette::Base);
    edit->setAutoFillBackground(readOnly);
}

QDialogButtonBox* OkCancel(QDialog* dialog, QBoxLayout* layout, const QString& okText) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // An empty text keeps Qt's own label for OK.
    if (!okText.isEmpty()) buttons->button(QDialogButtonBox::Ok)->setText(okText);
    // accept() and reject() are virtual, so a dialog's own override is the one that runs.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

void SetTextIfOther(QLineEdit* edit, const QString& text) {
    // setText moves the caret to the end even for an equal text, hence the comparison.
    if (edit->text() != text) edit->setText(text);
}

}  // namespace orbitrax::dialogs::qt
