#include "plexor/ui/qt/CQtPlexorMainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "plexor/core/CfgFile.h"
#include "plexor/ui/PlexorUiTexts.h"
#include "plexor/ui/qt/CQtOptionsDialog.h"
#include "plexor/ui/qt/CQtPlexorFace.h"
#include "plexor/ui/qt/CQtPlexorView.h"
#include "plexor/ui/qt/CQtWelcomeDialog.h"
#include "plexor/ui/qt/PlexorIcons.h"
#include "plexor/ui/qt/QtTexts.h"

namespace plexor::ui::qt {

namespace {

// Menu text, status prompt and tooltip of each command (the prompt's two parts).
struct CommandText {
    Command command;
    const char* menu;
    const char* prompt;
};
const CommandText kCommandTexts[] = {
    {Command::Previous, "&Previous", "Previous TMCC\nPrevious"},
    {Command::Next, "&Next", "Next TMCC\nNext"},
    {Command::First, "&First", "First TMCC\nFirst"},
    {Command::Last, "&Last", "Last TMCC\nLast"},
    {Command::Add, "&Add", "Add TMCC or TS\nAdd"},
    {Command::Delete, "&Delete", "Delete TMCC or TS\nDelete"},
    {Command::Execute, "&Execute", "Execute re-multiplex\nExecute"},
    {Command::Save, "&Save\tCtrl+S", ""},
    {Command::SaveAs, "Save &As...", ""},
};

// Splits a prompt at the newline: the one for Next gives the status tip "Next TMCC" and the
// tooltip "Next". An empty prompt, as for Save, splits into one empty part and sets neither.
void Prompt(QAction* a, const char* prompt) {
    const QStringList parts = QString::fromUtf8(prompt).split('\n');
    if (!parts.value(0).isEmpty()) a->setStatusTip(parts[0]);
    if (parts.size() > 1) a->setToolTip(parts[1]);
}

// Cuts the text at the tab, so the entry for Save becomes "&Save"; its shortcut is set on the
// action itself.
QString MenuText(const char* text) { return QString::fromUtf8(text).section('\t', 0, 0); }

}  // namespace

// The MDI area comes before BuildMenus(), which connects Cascade and Tile to it, and the menus
// come before UpdateActions(), which uses the actions and menus made there.
CQtPlexorMainWindow::CQtPlexorMainWindow(CPlexorAppController& app, QWidget* parent)
    : QMainWindow(parent), m_app(app) {
    setWindowTitle("Plexor");
    setWindowIcon(PlexorIcon(0));
    m_face = new CQtPlexorFace(this);
    m_mdi = new QMdiArea;
    setCentralWidget(m_mdi);
    setAcceptDrops(true);
    statusBar()->showMessage("Ready");
    BuildMenus();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { UpdateActions(); });
    resize(800, 600);
    UpdateActions();
}

CQtPlexorMainWindow::~CQtPlexorMainWindow() { disconnect(m_mdi, nullptr, this, nullptr); }

void CQtPlexorMainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* newAction = file->addAction("&New", QKeySequence::New, this, [this] {
        if (const int mode = AskPlexorMode(this)) NewDocument(mode);
    });
    QAction* openAction = file->addAction("&Open...", QKeySequence::Open, this, [this] { OpenConfigurationDialog(); });
    m_close = file->addAction("&Close", this, [this] {
        if (QMdiSubWindow* w = m_mdi->activeSubWindow()) w->close();
    });
    // Every command used below needs a row in the table: operator[] would add a null action for a
    // missing one, and the calls on it would crash.
    for (const CommandText& t : kCommandTexts) {
        auto* a = new QAction(MenuText(t.menu), this);
        Prompt(a, t.prompt);
        m_commands[t.command] = a;
    }
    m_commands[Command::Save]->setShortcut(QKeySequence::Save);
    file->addAction(m_commands[Command::Save]);
    file->addAction(m_commands[Command::SaveAs]);
    file->addSeparator();
    m_recentMenu = file->addMenu("Recent Files");
    file->addSeparator();
    file->addAction("E&xit", this, &QWidget::close);

    QMenu* view = menuBar()->addMenu("&View");
    m_editMenu = menuBar()->addMenu("&Edit");
    for (Command c : {Command::Previous, Command::Next, Command::First, Command::Last, Command::Add, Command::Delete}) {
        m_editMenu->addAction(m_commands[c]);
    }
    QMenu* plexor = menuBar()->addMenu("&Plexor");
    plexor->addAction(m_commands[Command::Execute]);
    QMenu* mode = plexor->addMenu("&Mode");
    const struct {
        const char* text;
        const char* prompt;
        int mode;
    } modes[] = {
        {"&Plexor to M-TMCC TS", "Plexor to M-TMCC TS file\nPlexor M-TMCC", kModeMux},
        {"Plexor to M-TMCC TS &from S-TMCC TS", "Plexor to M-TMCC TS from S-TMCC TS\nPlexor M-TMCC from S-TMCC", kModeMuxSTmcc},
        {"&Make S-TMCC TS", "&Make S-TMCC TS\n&Make S-TMCC", kModeSTmcc},
    };
    QList<QAction*> modeActions;
    for (const auto& m : modes) {
        // The mode is copied into the lambda, as the modes array is gone when the action fires.
        QAction* a = mode->addAction(m.text, this, [this, md = m.mode] { NewDocument(md); });
        Prompt(a, m.prompt);
        modeActions << a;
    }
    QAction* demux = mode->addAction("&DeMux M-TMCC TS", this, [this] { OpenStreamDialog(); });
    Prompt(demux, "DeMux M-TMCC TS\nDeMux M-TMCC");
    QAction* options = plexor->addAction("&Options", this, [this] {
        // The dialog edits this local model, and Cancel drops it without calling ApplyOptions().
        COptionsModel model = m_app.OptionsModel();
        CQtOptionsDialog d(model, this);
        if (d.exec() == QDialog::Accepted) m_app.ApplyOptions(model);
    });
    Prompt(options, "Set a option\nOption");
    m_windowMenu = menuBar()->addMenu("&Window");
    m_windowMenu->addAction("&Cascade", m_mdi, &QMdiArea::cascadeSubWindows);
    m_windowMenu->addAction("&Tile", m_mdi, &QMdiArea::tileSubWindows);
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&About Plexor...", this, [this] {
        char text[64];
        std::snprintf(text, sizeof text, kVersion, kProgramVersion);
        QMessageBox::about(this, "About Plexor", QString("Plexor\n") + text);
    });

    // Toolbar pictures: the style's own where it has one, the tree's for the modes.
    auto icon = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    newAction->setIcon(icon(QStyle::SP_FileIcon));
    openAction->setIcon(icon(QStyle::SP_DirOpenIcon));
    m_commands[Command::Save]->setIcon(icon(QStyle::SP_DialogSaveButton));
    m_commands[Command::Add]->setIcon(icon(QStyle::SP_FileDialogNewFolder));
    m_commands[Command::Delete]->setIcon(icon(QStyle::SP_TrashIcon));
    m_commands[Command::First]->setIcon(icon(QStyle::SP_MediaSkipBackward));
    m_commands[Command::Previous]->setIcon(icon(QStyle::SP_MediaSeekBackward));
    m_commands[Command::Next]->setIcon(icon(QStyle::SP_MediaSeekForward));
    m_commands[Command::Last]->setIcon(icon(QStyle::SP_MediaSkipForward));
    m_commands[Command::Execute]->setIcon(icon(QStyle::SP_MediaPlay));
    // Same order as the modes array, since icon i goes to action i.
    const int modeIcons[] = {kIconMux, kIconMuxSTmcc, kIconSTmcc};
    for (int i = 0; i < modeActions.size(); ++i) modeActions[i]->setIcon(PlexorIcon(modeIcons[i]));
    demux->setIcon(PlexorIcon(kIconDemux));

    QToolBar* bar = addToolBar("Toolbar");
    bar->setIconSize(QSize(16, 15));
    bar->addActions({newAction, openAction, m_commands[Command::Save]});
    bar->addSeparator();
    bar->addActions({m_commands[Command::Add], m_commands[Command::Delete]});
    bar->addSeparator();
    bar->addActions({m_commands[Command::First], m_commands[Command::Previous], m_commands[Command::Next], m_commands[Command::Last]});
    bar->addSeparator();
    bar->addAction(m_commands[Command::Execute]);
    bar->addSeparator();
    bar->addActions(modeActions);
    bar->addAction(demux);
    view->addAction(bar->toggleViewAction());
    QAction* status = view->addAction("&Status Bar");
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, statusBar(), &QWidget::setVisible);

    // Ties a command to a controller method. The view is looked up when the command fires, so one
    // connection serves whichever child is active then; with no view only the actions are
    // refreshed.
    auto forward = [this](Command c, void (CPlexorViewController::*f)()) {
        connect(m_commands[c], &QAction::triggered, this, [this, f] {
            if (CQtPlexorView* v = ActiveView()) (v->Controller().*f)();
            UpdateActions();
        });
    };
    forward(Command::Add, &CPlexorViewController::Add);
    forward(Command::Delete, &CPlexorViewController::Delete);
    forward(Command::First, &CPlexorViewController::First);
    forward(Command::Previous, &CPlexorViewController::Previous);
    forward(Command::Next, &CPlexorViewController::Next);
    forward(Command::Last, &CPlexorViewController::Last);
    forward(Command::Execute, &CPlexorViewController::Execute);
    connect(m_commands[Command::Save], &QAction::triggered, this, [this] { Save(ActiveView(), false); });
    connect(m_commands[Command::SaveAs], &QAction::triggered, this, [this] { Save(ActiveView(), true); });
    UpdateRecentMenu();
}

// Rebuilds the menu from the settings. The first entry starts with "&1", so the key 1 picks it; an
// empty list disables the menu.
void CQtPlexorMainWindow::UpdateRecentMenu() {
    m_recentMenu->clear();
    int n = 0;
    for (const std::string& path : m_app.Settings().Recent()) {
        m_recentMenu->addAction(QString("&%1 %2").arg(++n).arg(Q(path)), this, [this, p = Q(path)] { OpenPath(p); });
    }
    m_recentMenu->setEnabled(n > 0);
}

// With no active child it falls back to the last one in the list, which is in creation order, so
// commands keep a target while a child exists. Null when there is no child or its widget is not a
// Plexor view.
CQtPlexorView* CQtPlexorMainWindow::ActiveView() const {
    QMdiSubWindow* w = m_mdi->activeSubWindow();
    if (!w && !m_mdi->subWindowList().isEmpty()) w = m_mdi->subWindowList().back();
    return w ? qobject_cast<CQtPlexorView*>(w->widget()) : nullptr;
}

// Without a view the commands, Edit, Window and Close are hidden, not just disabled; with one, its
// controller decides on each command. The titles of all children are set anew, so the "*" follows
// a change in any of them. A changed document titled "a" makes the frame read "Plexor - [a*]".
void CQtPlexorMainWindow::UpdateActions() {
    CQtPlexorView* v = ActiveView();
    for (auto& [c, a] : m_commands) {
        a->setEnabled(v && v->Controller().Enabled(c));
        a->setVisible(v != nullptr);
    }
    m_editMenu->menuAction()->setVisible(v != nullptr);
    m_windowMenu->menuAction()->setVisible(v != nullptr);
    m_close->setVisible(v != nullptr);
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        if (auto* view = qobject_cast<CQtPlexorView*>(w->widget())) w->setWindowTitle(view->Caption());
    }
    setWindowTitle(v ? QString("Plexor - [%1]").arg(v->Caption()) : QString("Plexor"));
}

// Takes over the document, which must not be null because the view reads it at once. The signals
// are connected before show(), since showing the view runs the controller's first-show step and a
// change raised there has to reach the frame.
CQtPlexorView* CQtPlexorMainWindow::AddDocument(std::unique_ptr<CPlexorUiDoc> doc) {
    auto* view = new CQtPlexorView(std::move(doc), m_app.Settings());
    QMdiSubWindow* sub = m_mdi->addSubWindow(view);
    // Closing the child deletes it together with its view, and the view owns the document.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(view->windowIcon());
    sub->setWindowTitle(view->Caption());
    // The close event goes to the child window, not to the view, so eventFilter() watches the
    // child.
    sub->installEventFilter(this);
    connect(view, &CQtPlexorView::Changed, this, [this] { UpdateActions(); });
    connect(view, &CQtPlexorView::OpenRequested, this, [this](const QString& p) { OpenPath(p); });
    sub->resize(640, 360);
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    UpdateRecentMenu();
    UpdateActions();
    return view;
}

CQtPlexorView* CQtPlexorMainWindow::NewDocument(int32_t mode) { return AddDocument(m_app.NewDocument(mode)); }

CQtPlexorView* CQtPlexorMainWindow::OpenPath(const QString& path) {
    auto doc = m_app.OpenDocument(S(path));
    // Refreshed whether or not the file opened.
    UpdateRecentMenu();
    return doc ? AddDocument(std::move(doc)) : nullptr;
}

void CQtPlexorMainWindow::OpenConfigurationDialog() {
    std::string path;
    if (m_face->AskOpenPath(kCfgFileDialog, path)) OpenPath(Q(path));
}

void CQtPlexorMainWindow::OpenStreamDialog() {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QtFilter(kPlexoredFilter));
    if (path.isEmpty()) return;
    auto doc = m_app.OpenStream(S(path));
    UpdateRecentMenu();
    if (doc) AddDocument(std::move(doc));
}

// Cancel ends here, without the controller's Welcome() step. Otherwise that step turns the model
// into one action: the mode is used only for a new document and the path only for opening a file.
void CQtPlexorMainWindow::ShowWelcome() {
    CWelcomeModel model = m_app.WelcomeModel();
    CQtWelcomeDialog d(model, this);
    if (d.exec() != QDialog::Accepted) return;
    const WelcomeAction a = m_app.Welcome(model);
    switch (a.kind) {
        case WelcomeAction::NewDocument: NewDocument(a.mode); break;
        case WelcomeAction::OpenStream: OpenStreamDialog(); break;
        case WelcomeAction::OpenConfiguration: OpenConfigurationDialog(); break;
        case WelcomeAction::OpenPath: OpenPath(Q(a.path)); break;
    }
}

// True only when the document's own Save() returned 0. askPath forces the file question, as for
// Save As; a document with no path yet gets it too. Demux documents are refused.
bool CQtPlexorMainWindow::Save(CQtPlexorView* view, bool askPath) {
    if (!view || view->Document().IsDemux()) return false;
    std::string path = view->Document().PathName();
    if ((askPath || path.empty()) && !m_face->AskSavePath(kCfgFileDialog, path)) return false;
    if (view->Document().Save(path, *m_face) != 0) return false;
    // Reached only after a successful write, so a failed one is not reported to the application
    // controller.
    m_app.Saved(path);
    UpdateRecentMenu();
    UpdateActions();
    return true;
}

// Demux documents pass without a question: Save() refuses them, so a Yes could not let them close.
// No closes without saving; Yes closes only if Save() succeeds, so cancelling the file question
// keeps the document open too.
bool CQtPlexorMainWindow::MayClose(CQtPlexorView* view) {
    if (!view->Document().Modified() || view->Document().IsDemux()) return true;
    const auto answer = QMessageBox::question(this, "Plexor", QString("Save changes to %1?").arg(Q(view->Document().Title())),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    return answer == QMessageBox::No || Save(view, false);
}

// Asks about each document before closing any: a Cancel at the third of three leaves all three
// open, though the first two may have been saved by then.
void CQtPlexorMainWindow::closeEvent(QCloseEvent* e) {
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        auto* view = qobject_cast<CQtPlexorView*>(w->widget());
        if (view && !MayClose(view)) {
            e->ignore();
            return;
        }
    }
    // Set before the children close: a document answered with No is still modified, and
    // eventFilter() would ask about it again.
    m_closingAll = true;
    m_mdi->closeAllSubWindows();
    m_app.Exit();
    e->accept();
}

bool CQtPlexorMainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Close && !m_closingAll) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        auto* view = sub ? qobject_cast<CQtPlexorView*>(sub->widget()) : nullptr;
        if (view && !MayClose(view)) {
            // A close event starts out accepted, so swallowing it is not enough: ignore() is what
            // tells close() to stop.
            e->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void CQtPlexorMainWindow::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CQtPlexorMainWindow::dropEvent(QDropEvent* e) {
    for (const QUrl& url : e->mimeData()->urls()) {
        // A URL that is not a local file gives an empty path and is skipped.
        if (!url.toLocalFile().isEmpty()) OpenPath(url.toLocalFile());
    }
    e->acceptProposedAction();
}

}  // namespace plexor::ui::qt
