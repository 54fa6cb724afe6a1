#pragma once
// What the dialog views share: text conversion, the number fields, the OK/Cancel row, and the views'
// common shape (a modal QDialog whose OK runs the controller's own OK first).

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <string>

#include "orbitrax/dialogs/controls/qt/CQtNumericEdit.h"

class QBoxLayout;
class QDialogButtonBox;
class UserInterface;

namespace orbitrax::dialogs::qt {

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
inline QString Q(const char* s) {
    return QString::fromUtf8(s);
}
inline std::string S(const QString& s) {
    return s.toStdString();
}

// A number field: the numeric edit control (digits and "-", "." when decimal; Space opens the ten-key
// pad); read-only fields look like the dialog face.
CQtNumericEdit* NumberEdit(const QString& name, bool decimal = false, QWidget* parent = nullptr);
void SetReadOnly(QLineEdit* edit, bool readOnly);

// OK and Cancel under the dialog, wired to accept() and reject(); `okText` renames OK.
QDialogButtonBox* OkCancel(QDialog* dialog, QBoxLayout* layout, const QString& okText = {});

// Sets a text without moving the caret of a field being typed into.
void SetTextIfOther(QLineEdit* edit, const QString& text);

}  // namespace orbitrax::dialogs::qt
