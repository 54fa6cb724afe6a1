/*
 * Displays read-only signal details for the tab the user selects. A tab change goes to the
 * controller through SetTab, and Refresh then reads all texts and rows back from it. The view
 * keeps no data of its own, so whatever is shown comes from the controller's state at the last
 * Refresh.
 */
#include "orbitrax/dialogs/qt/CQtIsdbtInfoDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "orbitrax/dialogs/qt/QtDialogKit.h"

namespace orbitrax::dialogs::qt {

CQtIsdbtInfoDialog::CQtIsdbtInfoDialog(CIsdbtInfoDialog& controller, QWidget* parent)
    : QDialog(parent), m_c(controller) {
    setWindowTitle("ISDB-T Information");
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName("tabs");
    for (const char* t : CIsdbtInfoDialog::kTabs) m_tabs->addTab(t);
    layout->addWidget(m_tabs);
    auto* grid = new QGridLayout;
    m_mode = new QLabel(this);
    m_mode->setObjectName("mode");
    m_guard = new QLabel(this);
    m_guard->setObjectName("guard");
    // The caption of this row is also supplied by the controller and filled in by Refresh, unlike
    // the fixed captions above it.
    m_partialLabel = new QLabel(this);
    m_partial = new QLabel(this);
    m_partial->setObjectName("partial");
    grid->addWidget(new QLabel("Mode:", this), 0, 0);
    grid->addWidget(m_mode, 0, 1);
    grid->addWidget(new QLabel("Guard Interval Ratio:", this), 1, 0);
    grid->addWidget(m_guard, 1, 1);
    grid->addWidget(m_partialLabel, 2, 0);
    grid->addWidget(m_partial, 2, 1);
    layout->addLayout(grid);
    m_list = new QTreeWidget(this);
    m_list->setObjectName("layers");
    // The rows have no children, so the space for expand arrows is removed.
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(5);
    QStringList titles;
    // Reads entries 0 to 4 of kColumns, which must match the column count of 5 set above.
    for (int i = 0; i < 5; ++i) {
        titles << CIsdbtInfoDialog::kColumns[i].title;
        m_list->setColumnWidth(i, CIsdbtInfoDialog::kColumns[i].width);
    }
    m_list->setHeaderLabels(titles);
    m_list->setMinimumWidth(470);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged and would call SetTab during construction.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        m_c.SetTab(tab);
        Refresh();
    });
    Refresh();
}

// Rereads the controller completely, so it must run after each SetTab.
void CQtIsdbtInfoDialog::Refresh() {
    m_mode->setText(Q(m_c.ModeText()));
    m_guard->setText(Q(m_c.GuardText()));
    m_partialLabel->setText(Q(m_c.PartialLabel()));
    m_partial->setText(Q(m_c.PartialText()));
    // clear() deletes the old row items but keeps the header. Without it, each tab change would
    // add three more rows below the old ones.
    m_list->clear();
    for (int layer = 0; layer < 3; ++layer) {
        const auto row = m_c.Row(layer);
        QStringList texts;
        for (const std::string& t : row) texts << Q(t);
        // The tree takes ownership of the new item, which is why nothing deletes it here.
        m_list->addTopLevelItem(new QTreeWidgetItem(texts));
    }
}

}  // namespace orbitrax::dialogs::qt
