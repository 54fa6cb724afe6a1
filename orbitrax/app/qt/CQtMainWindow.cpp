/*
 * Turns user actions into queued commands and shows the state that the frame hands back. Menu
 * items, toolbar buttons, accelerators and the close button go through PostCommand into the
 * attached message queue, and PumpQueue works that queue off on the window's own thread. The frame
 * answers through the Show, Set and Refresh methods, which change widgets and run no command
 * themselves. Attach sets the queue and frame pointers, SetFrameParts the menu and instrument
 * pointers, and Detach clears them, so the code tests them for null before use. Once m_ending is
 * set, no new box opens and PumpQueue does nothing.
 */
#include "orbitrax/app/qt/CQtMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <iostream>

#include "orbitrax/app/CFrameController.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/CKivaDoc.h"
#include "orbitrax/app/CMenuCommands.h"
#include "orbitrax/app/StatusPanes.h"
#include "orbitrax/app/qt/CQtRunStatusBar.h"
#include "orbitrax/app/qt/CStreamTreeModel.h"
#include "orbitrax/app/qt/QtMenus.h"
#include "orbitrax/dialogs/controls/qt/ModalRun.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/MessageQueue.h"
#include "platform/Trace.h"

namespace {

// The length goes along explicitly because a string_view need not end in a zero byte.
QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

}  // namespace

// Builds the whole widget tree once, while the queue, menus and instrument are still null. Widgets
// and the model get this window or one of its children as parent, so Qt deletes them with it. The
// menus built here are provisional, since SetFrameParts builds them again from the real command
// object.
CQtMainWindow::CQtMainWindow(QWidget* parent) : QMainWindow(parent) {
    // The instrument's screen: 640 x 480, no caption, in the middle of the screen.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle("Orbitrax");
    setFixedSize(640, 480);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Half the fixed window size is taken off the centre. An available area of 1920 x 1080 at
        // the origin has its centre at (959, 539), so the window moves to (639, 299).
        move(area.center() - QPoint(320, 240));
    }
    BuildMenus();
    BuildAccelerators();

    m_toolbar = addToolBar("Main");
    m_toolbar->setMovable(false);
    FillToolbar(m_toolbar, MainToolbar());
    m_remoteBar = addToolBar("Remote");
    m_remoteBar->setMovable(false);
    FillToolbar(m_remoteBar, RemoteToolbar());
    m_remoteBar->hide();
    m_optionBar = addToolBar("Option");
    m_optionBar->setMovable(false);
    // The option bar starts empty and hidden; ShowOptionBar fills it once the board is known.
    m_optionBar->hide();

    // The stream tree: white text on black, the large font, 32 x 32 icons.
    m_treeModel = new CStreamTreeModel(this);
    m_tree = new QTreeView(this);
    m_tree->setModel(m_treeModel);
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(32, 32));
    m_tree->setFont(MenuFont());
    m_tree->setStyleSheet("QTreeView { background: black; color: white; }");
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowTreeMenu(at); });
    m_runStatus = new CQtRunStatusBar(this);
    m_runStatus->hide();
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretch of 1 gives the tree all spare height, so it grows and shrinks as the run-status
    // bar below it is hidden or shown.
    column->addWidget(m_tree, 1);
    column->addWidget(m_runStatus);
    setCentralWidget(centre);
    BuildStatusBar();

    // The remote-lockout window lies over the whole main window while the remote side holds it.
    m_lockout = new QLabel("Remote Lockout", this);
    static_cast<QLabel*>(m_lockout)->setAlignment(Qt::AlignCenter);
    m_lockout->setFont(MenuFont());
    m_lockout->setStyleSheet("background: rgba(40, 40, 40, 220); color: yellow;");
    // The label belongs to no layout, so its geometry is set by hand and has to match the fixed
    // window size above.
    m_lockout->setGeometry(0, 0, 640, 480);
    m_lockout->setFocusPolicy(Qt::StrongFocus);
    // The filter lets eventFilter take the key presses that reach the lockout label.
    m_lockout->installEventFilter(this);
    m_lockout->hide();
}

// The width table and the texts of RefreshPanes share one pane order, and m_panes has room for
// seven entries, so neither list may grow beyond that without the array.
void CQtMainWindow::BuildStatusBar() {
    // The panes keep their widths: the status font is the condensed cut of the menus' sans.
    QFont paneFont("DejaVu Sans Condensed");
    paneFont.setStyleHint(QFont::SansSerif);
    // Pane widths are in pixels, so the font is sized in pixels too; a size in points would change
    // with the screen's resolution and could outgrow them.
    paneFont.setPixelSize(16);
    statusBar()->setFont(paneFont);
    statusBar()->setSizeGripEnabled(false);
    for (size_t i = 0; i < kStatusPaneWidths.size(); ++i) {
        m_panes[i] = new QLabel(this);
        m_panes[i]->setFixedWidth(kStatusPaneWidths[i]);
        if (i != size_t(StatusPaneIndex::Spacer)) m_panes[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(m_panes[i]);
    }
    static const char* kLampNames[] = {"PLAY", "REC"};
    for (int i = 0; i < 2; ++i) {
        m_lamps[i] = new QLabel(kLampNames[i], this);
        m_lamps[i]->setProperty("lampState", 0);
        // Permanent widgets sit at the right end of the status bar, and temporary status messages
        // do not cover them.
        statusBar()->addPermanentWidget(m_lamps[i]);
    }
}

// Replaces the bar's contents. The command id is stored in each action's data, where
// UpdateToolbars, ShowRemoteLockout and ShowRemoteBar find it again, so it is set before the
// display-only buttons leave the loop.
void CQtMainWindow::FillToolbar(QToolBar* bar, const std::vector<ToolButton>& buttons) {
    bar->clear();
    for (const ToolButton& b : buttons) {
        QAction* action = bar->addAction(b.text);
        action->setData(QVariant::fromValue<qulonglong>(b.id));
        if (b.displayOnly) {
            action->setCheckable(true);
            continue;  // shows a state; pressing it does nothing
        }
        // The lambda outlives the button list, which callers pass as a temporary, so it captures a
        // copy of the id and not the reference b.
        const uintptr_t id = b.id;
        connect(action, &QAction::triggered, this, [this, id] { PostCommand(id); });
    }
}

void CQtMainWindow::BuildAccelerators() {
    // Window accelerators (the front-panel program sends F9, F10 and F11 as keystrokes).
    for (const Accelerator& a : WindowAccelerators()) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(QString(a.key)));
        action->setShortcutContext(Qt::WindowShortcut);
        const uintptr_t id = a.id;
        connect(action, &QAction::triggered, this, [this, id] { PostCommand(id); });
        // A shortcut works only when its action belongs to a widget, and these actions appear in
        // no menu or bar, so the window itself takes them.
        addAction(action);
    }
}

// Both pointers are stored before the rebuild because BuildMenus reads m_menus and RefreshPanes
// reads m_instrument. Null is allowed for either: the menu then comes from MainMenu, and the panes
// keep their texts.
void CQtMainWindow::SetFrameParts(CMenuCommands* menus, const CInstrument* instrument) {
    m_menus = menus;
    m_instrument = instrument;
    BuildMenus();
    RefreshPanes();
}

// The queue and the frame belong to the application; the attachment has let go of them before they go.
CQtMainWindow::~CQtMainWindow() = default;

void CQtMainWindow::BuildMenus() {
    // The hooks capture the window and read m_menus when they are called. A menu that is still
    // there after Detach therefore gets a default CommandUi and does not reach a command object
    // that has gone.
    QtMenuHooks hooks;
    hooks.command = [this](uintptr_t id) { PostCommand(id); };
    hooks.query = [this](uintptr_t id) { return m_menus ? m_menus->Query(id) : CommandUi{}; };
    hooks.aboutToShow = [this](QMenu* popup) {
        // The recent-file item shows the newest file; with none it stays "Recent File", greyed.
        if (!m_menus) return;
        for (QAction* action : popup->actions()) {
            if (!action->data().isValid() || action->data().toULongLong() != orbitrax::kCmdRecentFile)
                continue;
            const auto& entries = m_menus->RecentFiles().Entries();
            // A long path is shortened in its middle, so the menu stays on the small screen.
            const QString path =
                QFontMetrics(MenuFont())
                    .elidedText(QString::fromStdString(entries.empty() ? "" : entries.front()),
                                Qt::ElideMiddle, 360);
            // The ampersand makes 1 the item's mnemonic key.
            action->setText(entries.empty() ? "Recent File" : "&1 " + path);
            action->setEnabled(!entries.empty());
        }
    };
    // Without a command object the bar is made from the mode and board last stored by ShowModeMenu
    // and ShowOptionBar.
    FillMenuBar(menuBar(), m_menus ? m_menus->Menu() : MainMenu(m_mode, m_board), hooks);
}

// Offers a popup in two cases: on the root of an ISDB-T stream, and on a PCR item outside record
// mode. Any other place, a partial TS or a missing instrument gives no menu.
void CQtMainWindow::ShowTreeMenu(const QPoint& at) {
    if (!m_instrument || m_instrument->PlayStreamType() == ts::StreamType::PartialTs) return;
    const QModelIndex index = m_tree->indexAt(at);
    if (!index.isValid()) return;
    QtMenuHooks hooks;
    hooks.command = [this](uintptr_t id) { PostCommand(id); };
    hooks.query = [this](uintptr_t id) { return m_menus ? m_menus->Query(id) : CommandUi{}; };
    QMenu* menu = nullptr;
    if (m_treeModel->IsRoot(index)) {
        if (m_instrument->PlayStreamType() == ts::StreamType::IsdbT)
            menu = MakePopup(IsdbtRootPopup(), hooks, this);
    } else if (!m_instrument->IsRecordMode() &&
               index.data(CStreamTreeModel::KindRole).toInt() == CStreamTreeModel::kPcrKind) {
        if (m_menus) {
            // The popup's commands carry only an id, so the clicked item's id and value are handed
            // over before the menu can post one.
            m_menus->SetChosenPcrItem(index.data(CStreamTreeModel::IdRole).toInt(),
                                      index.data(CStreamTreeModel::ValueRole).toInt());
        }
        menu = MakePopup(PcrItemPopup(), hooks, this);
    }
    if (!menu) return;
    // popup() returns at once while the menu stays open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_tree->viewport()->mapToGlobal(at));
}

// May be called again after a Detach: m_ending is reset and the existing timer is started again.
// The returned attachment must be kept, because its destructor calls Detach and a discarded one
// would end the service at once.
CQtMainWindow::Attachment CQtMainWindow::Attach(platform::MessageQueue& queue, CFrameController& frame) {
    m_queue = &queue;
    m_frame = &frame;
    m_ending = false;
    // Posted from any thread: a queued call brings the pump onto this thread.
    queue.SetWakeHook([this] {
        QMetaObject::invokeMethod(
            this, [this] { PumpQueue(); }, Qt::QueuedConnection);
    });
    // Timers of the queue are due without anyone posting: look now and then.
    if (!m_pumpTimer) {
        m_pumpTimer = new QTimer(this);
        connect(m_pumpTimer, &QTimer::timeout, this, [this] { PumpQueue(); });
    }
    m_pumpTimer->start(50);
    return Attachment(this);
}

void CQtMainWindow::Detach() {
    // The hook is removed while m_queue is still known, so later posts no longer reach this
    // window. A PumpQueue call that Qt has already queued may still arrive; it finds m_queue null
    // and returns.
    if (m_queue) m_queue->SetWakeHook({});
    if (m_pumpTimer) m_pumpTimer->stop();
    m_queue = nullptr;
    m_frame = nullptr;
    // The menus, their dialogs and the instrument go with the application.
    m_menus = nullptr;
    m_dialogs = nullptr;
    m_instrument = nullptr;
}

// Runs a nested event loop, so painting, the pump timer and queued wake-ups go on during the wait.
// Commands can therefore run before this returns, and the caller must not count on unchanged state
// afterwards.
void CQtMainWindow::ServeFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void CQtMainWindow::PumpQueue() {
    // Also called from inside a message box's loop, as a modal loop dispatched messages on the
    // instrument: a thread waiting in a send is not held up by a box the user has not closed yet.
    if (!m_queue || m_ending) return;
    // A false result means the queue has stopped. After any other pump the buttons are refreshed,
    // since the handled messages may have changed which commands are allowed.
    if (!m_queue->Pump(std::chrono::steady_clock::now())) {
        EndForGood();
        return;
    }
    UpdateToolbars();
}

void CQtMainWindow::UpdateToolbars() {
    // Buttons follow the same rules as the menu items, as the instrument changes.
    if (!m_menus) return;
    // The remote bar is left out; its check marks are set by ShowRemoteLockout and ShowRemoteBar.
    for (QToolBar* bar : {m_toolbar, m_optionBar}) {
        for (QAction* action : bar->actions()) {
            // An action without an id, such as the modulator's LOCK lamp, has no command to ask
            // about.
            if (!action->data().isValid()) continue;
            const CommandUi ui = m_menus->Query(uintptr_t(action->data().toULongLong()));
            action->setEnabled(ui.enabled);
            // setChecked does not emit triggered, so showing a state posts no command.
            if (action->isCheckable()) action->setChecked(ui.checked);
        }
    }
}

void CQtMainWindow::EndForGood() {
    // Set before anything else, so that code resumed by a cancelled box cannot open another one
    // through ShowMessage, Ask or AskShutdown.
    m_ending = true;
    if (m_pumpTimer) m_pumpTimer->stop();
    // A box may be open (a start-up message, a question): its loop would hold the end up until a user
    // came. Each one is cancelled, the innermost first, and returns to its caller, which runs on to the end.
    QMetaObject::invokeMethod(
        this,
        [] {
            while (QWidget* box = QApplication::activeModalWidget()) {
                auto* dialog = qobject_cast<QDialog*>(box);
                // A modal widget that is no dialog cannot be rejected and would stay the active
                // one, so the loop stops here instead of spinning on it.
                if (!dialog) break;
                dialog->reject();
                // Hiding makes sure the dialog is no longer the active modal widget, so the next
                // turn finds the box beneath it.
                dialog->hide();
            }
        },
        Qt::QueuedConnection);
    QApplication::quit();
}

// Commands are queued and not run in the Qt signal that caused them; PumpQueue carries them out
// later. Without a queue the command is dropped.
void CQtMainWindow::PostCommand(uintptr_t id) {
    if (m_queue) m_queue->Post(orbitrax::CommandMessage(id));
}

void CQtMainWindow::closeEvent(QCloseEvent* event) {
    // Closing the window is the Exit command, refused during a capture like the menu's.
    if (m_queue && !m_queue->IsStopped()) {
        event->ignore();
        PostCommand(orbitrax::kCmdExit);
        return;
    }
    event->accept();
}

void CQtMainWindow::ShowMessage(MessageKind kind, std::string_view text) {
    if (m_ending) {
        // Nobody is asked to close a box any more: the text goes to the log.
        std::cerr << "orbitrax: " << text << std::endl;
        return;
    }
    // The precision limits the output to the view's length, as the text may lack a terminating
    // zero.
    platform::Trace("box: %.*s", static_cast<int>(text.size()), text.data());
    const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                   : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
    if (kind == MessageKind::Error) QApplication::beep();
    QMessageBox box(icon, "Orbitrax", Text(text), QMessageBox::Ok, this);
    ExecModal(box);
}

// Blocks in a nested loop until the box is answered, while the queue is still pumped. When the
// program is already ending, the default answer comes back without a box.
Answer CQtMainWindow::Ask(MessageKind kind, std::string_view text, Buttons buttons, Answer defaultAnswer) {
    if (m_ending) return defaultAnswer;
    QMessageBox box(this);
    box.setWindowTitle("Orbitrax");
    box.setText(Text(text));
    box.setIcon(kind == MessageKind::Error     ? QMessageBox::Critical
                : kind == MessageKind::Warning ? QMessageBox::Warning
                                               : QMessageBox::Question);
    struct Choice {
        Answer answer;
        QMessageBox::StandardButton button;
    };
    std::vector<Choice> choices;
    switch (buttons) {
        case Buttons::Ok:
            choices = {{Answer::Ok, QMessageBox::Ok}};
            break;
        case Buttons::OkCancel:
            choices = {{Answer::Ok, QMessageBox::Ok}, {Answer::Cancel, QMessageBox::Cancel}};
            break;
        case Buttons::YesNo:
            choices = {{Answer::Yes, QMessageBox::Yes}, {Answer::No, QMessageBox::No}};
            break;
        case Buttons::YesNoCancel:
            choices = {{Answer::Yes, QMessageBox::Yes},
                       {Answer::No, QMessageBox::No},
                       {Answer::Cancel, QMessageBox::Cancel}};
            break;
    }
    for (const auto& c : choices) {
        QPushButton* b = box.addButton(c.button);
        // The default answer only picks the button that Enter presses; it is not what a cancelled
        // box returns.
        if (c.answer == defaultAnswer) box.setDefaultButton(b);
    }
    ExecModal(box);
    for (const auto& c : choices) {
        if (box.clickedButton() == box.button(c.button)) return c.answer;
    }
    // No offered button was clicked, as when EndForGood rejects the box. The mildest answer of the
    // set is returned: No for YesNo, Cancel for OkCancel and YesNoCancel, and Ok where nothing
    // else is offered.
    return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
}

ShutdownChoice CQtMainWindow::AskShutdown() {
    if (m_ending) return ShutdownChoice::Cancel;
    QMessageBox box(this);
    box.setWindowTitle("Shutdown");
    box.setText(kShutdownQuestion);
    box.setIcon(QMessageBox::Warning);
    QPushButton* shutdown = box.addButton("Shutdown", QMessageBox::AcceptRole);
    QPushButton* reboot = box.addButton("Reboot", QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
    // Cancel is the default, so a stray Enter does not shut the instrument down. A box that closes
    // without a click counts as Cancel too.
    box.setDefaultButton(cancel);
    ExecModal(box);
    if (box.clickedButton() == shutdown) return ShutdownChoice::Shutdown;
    if (box.clickedButton() == reboot) return ShutdownChoice::Reboot;
    return ShutdownChoice::Cancel;
}

void CQtMainWindow::Beep(BeepKind) {
    QApplication::beep();
}

// The pane argument is not used: all panes are read again from the instrument.
void CQtMainWindow::RefreshStatusPane(orbitrax::StatusPane) {
    RefreshPanes();
}

void CQtMainWindow::RefreshPanes() {
    if (!m_instrument) return;
    const StatusPaneTexts panes = StatusPanesOf(*m_instrument);
    static const char* kModes[] = {"P", "P R", "R", "R R"};
    for (size_t i = 0; i < panes.text.size(); ++i) m_panes[i]->setText(QString::fromStdString(panes.text[i]));
    // This comes after the loop because the loop writes each pane's text, and the mode letters
    // have to replace what it put into the Mode pane. The mode's numeric value indexes kModes and
    // must stay within 0 to 3.
    m_panes[size_t(StatusPaneIndex::Mode)]->setText(kModes[int(panes.mode)]);
}

// The raw state is kept in the lampState property, while the colour comes from kStyles. States 1
// and 2 are coloured; 0 and any value outside the table show the plain label.
void CQtMainWindow::SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state) {
    const int i = lamp == orbitrax::Lamp::Play ? 0 : 1;
    static const char* kStyles[] = {"", "background: #3c3;", "background: #cc3;"};
    const int s = static_cast<int>(state);
    m_lamps[i]->setProperty("lampState", s);
    m_lamps[i]->setStyleSheet(s >= 0 && s < 3 ? kStyles[s] : "");
}

void CQtMainWindow::SetWaitCursor(bool on) {
    if (on) {
        // Qt keeps override cursors on a stack, so each call with true needs one with false. After
        // two calls with true and one with false the wait cursor is still shown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void CQtMainWindow::Minimize() {
    showMinimized();
}

bool CQtMainWindow::ToolbarVisible() const {
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // main window is not shown yet.
    return !m_toolbar->isHidden();
}

bool CQtMainWindow::StatusBarVisible() const {
    return !statusBar()->isHidden();
}

void CQtMainWindow::ShowBars(bool toolbar, bool statusBarOn) {
    // The toolbar command shows or hides the option's bar with the main one.
    m_toolbar->setHidden(!toolbar);
    // An empty option bar stays hidden even when the toolbar is switched on; ShowOptionBar keeps
    // the same rule.
    m_optionBar->setVisible(toolbar && !m_optionBar->actions().isEmpty());
    statusBar()->setHidden(!statusBarOn);
}

// The mode is stored first because BuildMenus may read it. Any mode other than Play empties the
// tree.
void CQtMainWindow::ShowModeMenu(SystemMode mode) {
    m_mode = mode;
    BuildMenus();
    // Record mode shows the input's description, which the record side fills; until then the tree is empty.
    if (mode != SystemMode::Play) m_treeModel->SetDescription({});
    RefreshPanes();
}

void CQtMainWindow::ShowOptionBar(orbitrax::OptionBoard board) {
    m_board = board;
    BuildMenus();
    m_optionBar->clear();
    if (board == orbitrax::OptionBoard::Ieee1394) {
        FillToolbar(m_optionBar, Ieee1394Toolbar());
    } else if (board == orbitrax::OptionBoard::IsdbtModulator) {
        // The modulator's bar: the channel display (it opens "RF Parameter...") and the lock lamp.
        QAction* channel = m_optionBar->addAction("CH --");
        channel->setObjectName("modulatorChannel");
        channel->setData(QVariant::fromValue<qulonglong>(orbitrax::kCmdModulatorChannel));
        connect(channel, &QAction::triggered, this, [this] { PostCommand(orbitrax::kCmdModulatorChannel); });
        QAction* lock = m_optionBar->addAction("LOCK");
        lock->setObjectName("modulatorLock");
    }
    m_optionBar->setVisible(!m_optionBar->actions().isEmpty() && !m_toolbar->isHidden());
}

void CQtMainWindow::ShowRunStatus(const RunStatus& status) {
    m_runStatus->Show(status);
}

void CQtMainWindow::ShowDocument(const CKivaDoc& document) {
    // An empty title leaves the previous one standing.
    if (!document.WindowTitle().empty()) setWindowTitle(QString::fromStdString(document.WindowTitle()));
    // In record mode the tree belongs to ShowInputDescription, which has the opposite test, so the
    // two never fill it in the same mode.
    if (!m_instrument || !m_instrument->IsRecordMode()) {
        m_treeModel->SetDescription(document.Description());
        // Setting a description resets the model, which collapses the view, so the tree is opened
        // again each time.
        m_tree->expandAll();
    }
    RefreshPanes();
}

void CQtMainWindow::ShowInputDescription(const orbitrax::analysis::StreamDescription& description) {
    if (!m_instrument || !m_instrument->IsRecordMode()) return;
    if (description == m_treeModel->Description()) return;  // the view keeps its scroll and selection
    m_treeModel->SetDescription(description);
    m_tree->expandAll();
}

void CQtMainWindow::MarkStressPid(int pid) {
    m_treeModel->SetStressPid(pid);
}

void CQtMainWindow::ShowRemoteLockout(bool on) {
    m_lockout->setVisible(on);
    if (on) {
        m_lockout->raise();
        // Focus moves to the overlay so that key presses go to it, where eventFilter swallows
        // them.
        m_lockout->setFocus();
    }
    for (QAction* a : m_remoteBar->actions()) {
        if (a->data().toULongLong() == orbitrax::kCmdLocalLockout) a->setChecked(on);
    }
}

void CQtMainWindow::ShowRemoteBar(bool on) {
    for (QAction* a : m_remoteBar->actions()) {
        if (a->data().toULongLong() == orbitrax::kCmdRemote) a->setChecked(on);
    }
    // The bar is shown only if the main window is visible at the time of the call.
    m_remoteBar->setVisible(on && isVisible());
}

void CQtMainWindow::ShowModulatorChannel(int channel) {
    if (auto* a = m_optionBar->findChild<QAction*>("modulatorChannel"))
        a->setText(QString("CH %1").arg(channel));
}

void CQtMainWindow::ShowModulatorLock(bool locked) {
    if (auto* a = m_optionBar->findChild<QAction*>("modulatorLock")) a->setVisible(locked);
}

bool CQtMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The lockout window ignores Enter; Escape ends the lockout.
    if (watched == m_lockout && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Escape only posts the request; the overlay stays until ShowRemoteLockout(false) is
        // called.
        if (key == Qt::Key_Escape && m_queue) m_queue->Post({orbitrax::WM_REMOTE_LOCKOUT, 0, 0});
        // Returning true ends the handling of the key, so no key press on the overlay goes any
        // further.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Zero or more seconds open the dialog or update its text, and a negative number closes it. With 5
// it reads "Playback starts in 5 seconds."
void CQtMainWindow::ShowAutoPlayCountdown(int secondsLeft) {
    if (secondsLeft < 0) {
        if (m_autoPlay) m_autoPlay->close();
        return;
    }
    if (!m_autoPlay) {
        m_autoPlay = new QDialog(this);
        // The dialog deletes itself after closing, and the QPointer m_autoPlay then turns null, so
        // a later countdown builds a new one together with its label.
        m_autoPlay->setAttribute(Qt::WA_DeleteOnClose);
        m_autoPlay->setWindowTitle("Auto Play");
        auto* layout = new QVBoxLayout(m_autoPlay);
        m_autoPlayText = new QLabel(m_autoPlay);
        layout->addWidget(m_autoPlayText);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, m_autoPlay);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::rejected, this, [this] {
            // Cancel only tells the frame; the dialog is not closed here. The test covers a dialog
            // that is still open after Detach.
            if (m_frame) m_frame->CancelAutoPlay();
        });
        // show() does not block, so the countdown can go on updating the text.
        m_autoPlay->show();
    }
    m_autoPlayText->setText(QString("Playback starts in %1 seconds.").arg(secondsLeft));
}
