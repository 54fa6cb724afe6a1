/*
 * Shows the frequency choices as one exclusive set of radio buttons and passes a clicked choice to
 * the controller at once. Ending the dialog therefore sends no further value, and the view has no
 * step that puts the old choice back on Cancel.
 */
#include "orbitrax/dialogs/qt/CQtExternalReferenceDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtExternalReferenceDialog::CQtExternalReferenceDialog(CExternalReferenceDialog& c, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("External Reference");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("Frequency", this);
    auto* grid = new QGridLayout(box);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < CExternalReferenceDialog::kChoices; ++i) {
        auto* radio = new QRadioButton(CExternalReferenceDialog::ChoiceText(i), box);
        radio->setObjectName(QString("choice%1").arg(i));
        radio->setChecked(c.Choice() == i);
        // The button id equals the choice index, so idClicked can hand it to Choose unchanged.
        group->addButton(radio, i);
        grid->addWidget(radio, i, 0);
    }
    // Row 2 puts this text beside the choice with index 2.
    grid->addWidget(new QLabel("(8.126984MHz)", box), 2, 1);
    layout->addWidget(box);
    OkCancel(this, layout);
    // The lambda keeps a reference to c, so the controller must outlive the dialog.
    connect(group, &QButtonGroup::idClicked, this, [&c](int id) { c.Choose(id); });
}

}  // namespace orbitrax::dialogs::qt
