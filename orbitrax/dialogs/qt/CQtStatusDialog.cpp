/*
 * Shows version, model and a small table of hardware modules, all read from the controller during
 * construction. Nothing is refreshed afterwards, so the window keeps the state it was opened with.
 */
#include "orbitrax/dialogs/qt/CQtStatusDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtStatusDialog::CQtStatusDialog(const CStatusDialog& c, QWidget* parent) : QDialog(parent) {
    setWindowTitle("STATUS");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* version = new QLabel(CStatusDialog::kProgramVersion, this);
    version->setObjectName("version");
    auto* model = new QLabel(c.Model(), this);
    model->setObjectName("model");
    form->addRow("Version", version);
    form->addRow("Model", model);
    layout->addLayout(form);
    auto* grid = new QGridLayout;
    const char* heads[] = {"Module", "HW", "Code"};
    for (int i = 0; i < 3; ++i) grid->addWidget(new QLabel(heads[i], this), 0, i);
    const CStatusDialog::Row rows[] = {c.MainRow(), c.OptionRow()};
    for (int r = 0; r < 2; ++r) {
        // Pointers into the rows array, which outlives both loops; their order must match the
        // headings.
        const std::string* cells[] = {&rows[r].module, &rows[r].hardware, &rows[r].code};
        for (int i = 0; i < 3; ++i) {
            auto* cell = new QLabel(Q(*cells[i]), this);
            // The name counts from the first data row: r0c2 is the code of the main row, which
            // sits in grid row 1 below the headings.
            cell->setObjectName(QString("r%1c%2").arg(r).arg(i));
            cell->setFrameShape(QFrame::StyledPanel);
            // Only the option row's code cell is widened. The size hint is taken after text and
            // frame are set, so it includes both.
            if (i == 2 && r == 1 && c.WideCode()) cell->setMinimumWidth(cell->sizeHint().width() + CStatusDialog::kModulatorCodeWiden);
            grid->addWidget(cell, r + 1, i);
        }
    }
    layout->addLayout(grid);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(ok);
}

}  // namespace orbitrax::dialogs::qt
