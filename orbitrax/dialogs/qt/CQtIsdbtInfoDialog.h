/*
 * Declares a display view whose label and list pointers are kept so a tab change can refill them.
 */
#pragma once
// "ISDB-T Information" over CIsdbtInfoDialog.

#include <QDialog>

#include "orbitrax/dialogs/CIsdbtInfoDialog.h"

class QLabel;
class QTabBar;
class QTreeWidget;

namespace orbitrax::dialogs::qt {

class CQtIsdbtInfoDialog : public QDialog {
public:
    explicit CQtIsdbtInfoDialog(CIsdbtInfoDialog& controller, QWidget* parent = nullptr);

private:
    // Fills the labels and the list from the controller's present state.
    void Refresh();

    CIsdbtInfoDialog& m_c;
    QTabBar* m_tabs;
    QLabel* m_mode;
    QLabel* m_guard;
    // Kept as a member because the caption is refilled along with its value.
    QLabel* m_partialLabel;
    QLabel* m_partial;
    QTreeWidget* m_list;
};

}  // namespace orbitrax::dialogs::qt
