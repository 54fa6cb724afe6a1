#pragma once
// "Select File": the instrument's file selector as a Qt dialog over CFileSelectorModel. It opens
// maximised; the read-only path and the "..." button stay at the top, the list fills the rest. OK, a
// double click or Space act on the selected entry; a file ends the dialog with its path.

#include <QDialog>

#include "orbitrax/dialogs/controls/CFileSelectorModel.h"

class QLineEdit;
class QTreeWidget;
struct CPrivateSetting;

class CQtFileSelector : public QDialog {
    Q_OBJECT

public:
    // The sort order and the column widths come from the layout and go back to it when the dialog closes.
    CQtFileSelector(const std::string& startPath, CPrivateSetting& layout, QWidget* parent = nullptr);

    const std::string& ChosenPath() const { return m_model.ChosenPath(); }
    const std::string& Folder() const { return m_model.Path(); }
    QTreeWidget* List() const { return m_list; }
    // Lists a folder; a folder that cannot be read shows the system's text in an "Error" box.
    void ShowFolder(const std::string& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void Refill();
    void ActivateSelected();
    void BrowseFolder();

    CFileSelectorModel m_model;
    CPrivateSetting& m_layout;
    QLineEdit* m_path = nullptr;
    QTreeWidget* m_list = nullptr;
};
