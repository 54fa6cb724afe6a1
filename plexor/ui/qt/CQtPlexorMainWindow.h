#pragma once
// Plexor's main frame: a multiple-document window with its menus, toolbar and status bar. Its
// commands go to the application controller (new, open, options, recent files) or to the active
// child's view controller (editing, navigation, Execute), and their enabling follows the active child.

#include <QMainWindow>
#include <map>
#include <memory>

#include "plexor/ui/CPlexorAppController.h"
#include "plexor/ui/CPlexorViewController.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace plexor::ui::qt {

class CQtPlexorFace;
class CQtPlexorView;

class CQtPlexorMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CQtPlexorMainWindow(CPlexorAppController& app, QWidget* parent = nullptr);
    // The area's sub-windows close after this part of the window is gone: their activation signals must no
    // longer reach it.
    ~CQtPlexorMainWindow() override;

    // A document in a child window of its own; the new view.
    CQtPlexorView* AddDocument(std::unique_ptr<CPlexorUiDoc> doc);
    CQtPlexorView* NewDocument(int32_t mode);
    // A file by its kind: a configuration or a multiplexed stream. nullptr when it could not be opened.
    CQtPlexorView* OpenPath(const QString& path);
    void OpenConfigurationDialog();
    void OpenStreamDialog();
    // The welcome window and what it asks for.
    void ShowWelcome();

    CQtPlexorView* ActiveView() const;
    QAction* Action(Command c) const { return m_commands.at(c); }
    void UpdateActions();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void BuildMenus();
    void UpdateRecentMenu();
    bool Save(CQtPlexorView* view, bool askPath);
    // Asks to save a changed document; false when the user cancels closing it.
    bool MayClose(CQtPlexorView* view);

    CPlexorAppController& m_app;
    CQtPlexorFace* m_face;
    QMdiArea* m_mdi;
    std::map<Command, QAction*> m_commands;
    QMenu* m_editMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_close = nullptr;
    bool m_closingAll = false;  // the frame has asked about every document already
};

}  // namespace plexor::ui::qt
