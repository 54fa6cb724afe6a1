#include "orbitrax/dialogs/qt/QtDialogKit.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace orbitrax::dialogs::qt {

QLineEdit* NumberEdit(const QString& name, bool decimal, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    const QRegularExpression pattern(decimal ? "-?[0-9]*\\.?[0-9]*" : "-?[0-9]*");
    edit->setValidator(new QRegularExpressionValidator(pattern, edit));
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

void SetReadOnly(QLineEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    edit->setBackgroundRole(readOnly ? QPalette::Button : QPalette::Base);
    edit->setAutoFillBackground(readOnly);
}

QDialogButtonBox* OkCancel(QDialog* dialog, QBoxLayout* layout, const QString& okText) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    if (!okText.isEmpty()) buttons->button(QDialogButtonBox::Ok)->setText(okText);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

void SetTextIfOther(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

}  // namespace orbitrax::dialogs::qt
