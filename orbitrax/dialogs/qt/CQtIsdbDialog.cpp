/*
 * Shows one check box over the controller's convert flag. A toggle is written through at once, so
 * accepting or cancelling changes just the result the caller gets.
 */
#include "orbitrax/dialogs/qt/CQtIsdbDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtIsdbDialog::CQtIsdbDialog(CIsdbDialog& c, QWidget* parent) : QDialog(parent) {
    setWindowTitle("ISDB");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("ISDB-Tsb", this);
    auto* inner = new QVBoxLayout(box);
    auto* convert = new QCheckBox("Data Rate Auto Convert (Play Mode)", box);
    convert->setObjectName("convert");
    // Set before the connect below, so loading the initial state does not call SetConvert.
    convert->setChecked(c.Convert());
    inner->addWidget(convert);
    layout->addWidget(box);
    OkCancel(this, layout);
    connect(convert, &QCheckBox::toggled, this, [&c](bool on) { c.SetConvert(on); });
}

}  // namespace orbitrax::dialogs::qt
