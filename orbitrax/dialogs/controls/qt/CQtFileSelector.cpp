/*
 * Shows the entries of a CFileSelectorModel in a maximised dialog and passes the user's clicks and
 * keys to it. Whatever changes the listing or its order goes through the model first and then
 * Refill, which rebuilds the rows from it. The tree widget does no sorting of its own, so row n is
 * the model's entry n, and ActivateSelected relies on that. The layout supplies the sort order and
 * column widths at the start and receives them back in done.
 */
#include "orbitrax/dialogs/controls/qt/CQtFileSelector.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

#include "orbitrax/app/CRegistrySettings.h"
#include "platform/DriveMap.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

CQtFileSelector::CQtFileSelector(const std::string& startPath, CPrivateSetting& layout, QWidget* parent)
    : QDialog(parent), m_model(layout.m_fileListStyle), m_layout(layout) {
    setWindowTitle("Select File");
    auto* top = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_path->setReadOnly(true);
    auto* browse = new QPushButton("...", this);
    top->addWidget(m_path, 1);
    top->addWidget(browse);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({"Name", "Size", "Date"});
    // Lets eventFilter see the list's keys before the list handles them.
    m_list->installEventFilter(this);
    m_list->header()->setStretchLastSection(false);  // the stored widths stay as they are
    m_list->setFont(QFont("DejaVu Sans", 13));
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(false);
    m_list->setColumnWidth(0, layout.m_nameWidth);
    m_list->setColumnWidth(1, layout.m_sizeWidth);
    m_list->setColumnWidth(2, layout.m_dateWidth);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(top);
    layoutBox->addWidget(m_list, 1);
    layoutBox->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, [this] { BrowseFolder(); });
    // OK is not tied to accept(), because on a folder or a drive it has to open that entry and
    // keep the dialog up.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ActivateSelected(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { ActivateSelected(); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The header counts its sections from 0 and the model's column codes from 1.
        m_model.ClickColumn(column + 1);
        Refill();
    });
    // Maximised: the whole of the small screen (set by hand too, as no window manager may be there).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    // Comes last because it fills the widgets made above. If the folder cannot be read, the error
    // box appears from within the constructor, before the dialog itself is shown.
    ShowFolder(startPath.empty() ? "c:\\" : startPath);
}

void CQtFileSelector::ShowFolder(const std::string& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int rc = m_model.ShowFolder(path);
    // Needed after a failure too: the model has already switched to the new path and holds just
    // "Up One Level", which gives the user a way out.
    Refill();
    // Restored before the message box, so the wait cursor does not stay on while the user reads
    // it. Override cursors stack, so each set needs its restore.
    QApplication::restoreOverrideCursor();
    if (rc != 0) QMessageBox::critical(this, "Error", QString::fromLocal8Bit(std::strerror(rc)));
}

void CQtFileSelector::Refill() {
    m_path->setText(Q(m_model.Path()));
    // Deletes the old rows, which the tree owns, as it will own the new ones made with it as
    // parent.
    m_list->clear();
    QStyle* style = this->style();
    for (const CItemInfo& item : m_model.Items()) {
        auto* row = new QTreeWidgetItem(m_list);
        QString name = Q(item.name);
        QStyle::StandardPixmap icon = QStyle::SP_FileIcon;
        switch (item.kind) {
            case CItemInfo::Kind::UpOneLevel:
                // This entry has no name in the model, and a drive's name is its root path, so
                // both get their text here.
                name = "Up One Level";
                icon = QStyle::SP_FileDialogToParent;
                break;
            case CItemInfo::Kind::Drive:
                name = Q(item.label);
                icon = QStyle::SP_DriveHDIcon;
                break;
            case CItemInfo::Kind::Folder:
                icon = QStyle::SP_DirIcon;
                break;
            case CItemInfo::Kind::File:
                break;
        }
        row->setText(0, name);
        row->setIcon(0, style->standardIcon(icon));
        row->setText(1, Q(CFileSelectorModel::SizeColumn(item)));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(2, Q(CFileSelectorModel::DateColumn(item)));
    }
    // A current row lets OK, Space and Enter work at once in the new folder; without one
    // ActivateSelected does nothing.
    if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
}

void CQtFileSelector::ActivateSelected() {
    QTreeWidgetItem* current = m_list->currentItem();
    if (!current) return;
    const int index = m_list->indexOfTopLevelItem(current);
    if (index < 0) return;
    int error = 0;
    // The model has already moved to the other folder when this returns Listed, so the rows on
    // screen are out of date until Refill, whether or not there was an error.
    switch (m_model.Activate(size_t(index), &error)) {
        case CFileSelectorModel::Activation::Chosen:
            // The path stays in the model, where the caller can fetch it after the dialog has
            // closed.
            accept();
            return;
        case CFileSelectorModel::Activation::Listed:
            Refill();
            if (error != 0) QMessageBox::critical(this, "Error", QString::fromLocal8Bit(std::strerror(error)));
            return;
        case CFileSelectorModel::Activation::Nothing:
            return;
    }
}

void CQtFileSelector::BrowseFolder() {
    // The toolkit's folder dialog works on host paths, so the path is converted on the way in and
    // back again on the way out.
    const QString start = Q(platform::Drives().ToHost(m_model.Path()));
    const QString chosen = QFileDialog::getExistingDirectory(this, "Select Folder", start);
    // An empty answer means the user cancelled, and the present listing stays.
    if (chosen.isEmpty()) return;
    ShowFolder(platform::Drives().ToWindows(chosen.toStdString()));
}

bool CQtFileSelector::eventFilter(QObject* watched, QEvent* event) {
    // Space and Enter on the list act on the selected entry, as OK does.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            ActivateSelected();
            // Stops the key here. Passed on, Enter could also reach the dialog's default button
            // and activate a second entry, this time in the folder just opened.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both accept() and reject() end here, so the order and the widths are kept after Cancel as well.
// The stored order is negative when the sort was reversed, and the constructor hands it back to
// the model in that form.
void CQtFileSelector::done(int result) {
    m_layout.m_fileListStyle = m_model.SortOrder();
    m_layout.m_nameWidth = m_list->columnWidth(0);
    m_layout.m_sizeWidth = m_list->columnWidth(1);
    m_layout.m_dateWidth = m_list->columnWidth(2);
    QDialog::done(result);
}
