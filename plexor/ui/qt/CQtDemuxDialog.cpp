/*
 * Passes the user's edits to the model and lets Refresh write the model's state back to the
 * widgets, so that a change of folder or a tick shows its effect on the rows. OK hands over the
 * paths once more and closes the dialog only when the model accepts them.
 */
#include "plexor/ui/qt/CQtDemuxDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "plexor/ui/PlexorUiTexts.h"
#include "plexor/ui/qt/QtTexts.h"

namespace plexor::ui::qt {

CQtDemuxDialog::CQtDemuxDialog(CDemuxDialogModel& model, IPlexorUi& ui, QWidget* parent)
    : QDialog(parent), m_model(model), m_ui(ui) {
    setWindowTitle("DEMUX");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_folder = new QLineEdit;
    auto* folderButton = new QPushButton("....");
    grid->addWidget(new QLabel("Folder"), 0, 0, 1, 2);
    grid->addWidget(m_folder, 0, 2);
    grid->addWidget(folderButton, 0, 3);
    for (int r = 0; r < kLanes; ++r) {
        m_check[r] = new QCheckBox(QString::number(r + 1));
        m_path[r] = new QLineEdit;
        m_browse[r] = new QPushButton("....");
        grid->addWidget(m_check[r], r + 1, 0, 1, 2);
        grid->addWidget(m_path[r], r + 1, 2);
        grid->addWidget(m_browse[r], r + 1, 3);
        // The row is captured by value, since each handler outlives its pass of the loop.
        connect(m_check[r], &QCheckBox::toggled, this, [this, r](bool on) {
            m_model.SetChecked(r, on);
            Refresh();
        });
        connect(m_path[r], &QLineEdit::editingFinished, this, [this, r] { m_model.SetPath(r, S(m_path[r]->text())); });
        connect(m_browse[r], &QPushButton::clicked, this, [this, r] {
            const QString p = QFileDialog::getSaveFileName(this, QString(), m_path[r]->text(), QtFilter(kTsFilter));
            // A cancelled file dialog gives an empty name and leaves the row as it was.
            if (p.isEmpty()) return;
            m_model.ChoosePath(r, S(p));
            Refresh();
        });
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_folder, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the field merely loses focus, so an unchanged folder is
        // not set again.
        if (S(m_folder->text()) == m_model.Folder()) return;
        m_model.SetFolder(S(m_folder->text()));
        Refresh();
    });
    connect(folderButton, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getExistingDirectory(this, kSelectFolder, Q(m_model.Folder()));
        if (f.isEmpty()) return;
        m_model.SetFolder(S(f));
        Refresh();
    });
    Refresh();
}

void CQtDemuxDialog::Refresh() {
    m_folder->setText(Q(m_model.Folder()));
    for (int r = 0; r < kLanes; ++r) {
        const auto& row = m_model.At(r);
        // setChecked would otherwise emit toggled, whose handler calls Refresh again from inside
        // this loop. The line edits need no such block, because setText does not raise
        // editingFinished.
        const QSignalBlocker block(m_check[r]);
        m_check[r]->setEnabled(row.enabled);
        m_check[r]->setChecked(row.checked);
        m_path[r]->setText(Q(row.path));
        m_path[r]->setEnabled(row.enabled && row.checked);
        m_browse[r]->setEnabled(row.enabled && row.checked);
    }
}

// The paths are read from the fields first, so the checks see exactly what is on screen. Count
// must not exceed kLanes, the size of m_path. When Accept refuses, the base class is not called
// and the dialog stays open.
void CQtDemuxDialog::accept() {
    for (int r = 0; r < m_model.Count(); ++r) m_model.SetPath(r, S(m_path[r]->text()));
    if (m_model.Accept(m_ui)) QDialog::accept();
}

}  // namespace plexor::ui::qt
