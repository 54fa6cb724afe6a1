// The instrument's dialogs as the real window has them: the application on the simulated card, the Qt
// window attached as the program attaches it, and a menu item (or the tree's pop-up, or the option bar's
// button) chosen as a user chooses it. Each dialog opens with the current settings filled in, its OK lands
// in the instrument and its Cancel changes nothing. The dialogs run their own modal loops; a robot works
// them from a timer, as a user would, and closes the message boxes they show.

#include "orbitrax/dialogs/qt/CQtDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "orbitrax/app/CApplication.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/app/CommandTable.h"
#include "orbitrax/app/qt/CStreamTreeModel.h"
#include "orbitrax/app/qt/WindowProgram.h"
#include "orbitrax/dialogs/DialogContext.h"
#include "orbitrax/dialogs/DialogTexts.h"
#include "platform/DriveMap.h"
#include "platform/Uptime.h"
#include "tests/orbitrax/options/ModulatorSimFixture.h"
#include "tests/support/IsdbStreams.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace orbitrax::dialogs::qt {
namespace {

namespace fs = std::filesystem;

// Qt allows one QApplication per process, so the first call builds it and later calls share it.
// The arguments are static because QApplication keeps referring to them after its constructor
// returns.
QApplication& App() {
    static int argc = 1;
    static char name[] = "window_dialogs_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the test's input devices must not outlive it at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Finds a widget by type and object name. A miss is recorded as a failure and gives null, which
// Type and Pick test before they go on.
template <class W>
W* Child(QDialog& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name << " in " << d.windowTitle().toStdString();
    return w;
}

// Looks for a line edit first and then for a label, so a check need not know which of the two
// shows the value. With neither, the failure is recorded and an empty text returned.
QString Text(QDialog& d, const char* name) {
    if (auto* e = d.findChild<QLineEdit*>(name)) return e->text();
    if (auto* l = d.findChild<QLabel*>(name)) return l->text();
    ADD_FAILURE() << name;
    return {};
}

// As the user types it and leaves the field.
void Type(QDialog& d, const char* name, const QString& text) {
    QLineEdit* e = Child<QLineEdit>(d, name);
    if (!e) return;
    e->setFocus();
    e->setText(text);
    // setText emits textChanged but not textEdited, which Qt keeps for the user's own edits.
    // Without these two signals a dialog that listens for typing would not hear of the new text.
    Q_EMIT e->textEdited(text);
    Q_EMIT e->editingFinished();
}

void Pick(QDialog& d, const char* name, int index) {
    QComboBox* c = Child<QComboBox>(d, name);
    if (!c) return;
    c->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, the signal of a choice made by the user, so it is
    // sent by hand.
    Q_EMIT c->activated(index);
}

// Works the modal dialogs that open, one step each in the order they come, and closes every message box
// (its OK, or the first button), noting its text.
class ModalRobot {
public:
    using Step = std::function<void(QDialog&)>;

    // A modal dialog runs an event loop of its own, and timers still fire inside it. That is how
    // the robot gets its turn while the code that opened the dialog is waiting.
    ModalRobot() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }
    // Steps are used up first in, first out, one per dialog, so they must be added in the order in
    // which the dialogs will open.
    void Then(Step step) { m_steps.push_back(std::move(step)); }
    bool Done() const {
        // The queue is already empty while the last step is pending or running, so m_working is
        // needed as well. The modal check covers a dialog that its step has left open to end by
        // itself.
        return m_steps.empty() && !m_working && QApplication::activeModalWidget() == nullptr;
    }
    std::vector<std::string> boxes;
    std::vector<std::string> titles;  // the dialogs, as they opened

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        // Message boxes come first because a QMessageBox is also a QDialog and would otherwise use
        // up a step. They are handled even while m_working is set, since a running step may be
        // waiting for the box to close.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(box->text().toStdString());
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (!ok && !box->buttons().isEmpty()) ok = box->buttons().front();
            if (ok) ok->click();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog || m_working || dialog == m_current) return;  // still at work, or left to itself
        titles.push_back(dialog->windowTitle().toStdString());
        // Remembered so that the next ticks do not give the same dialog a second step while it is
        // still open.
        m_current = dialog;
        if (m_steps.empty()) {
            ADD_FAILURE() << "a dialog nobody expected: " << titles.back();
            // Cancelled here, because with no step left nothing else would end the dialog and the
            // test would wait for its time limit.
            dialog->reject();
            return;
        }
        // The step runs from a timer of its own: a timer does not fire again while its own slot runs, and
        // the boxes the step brings up must still be seen and closed.
        m_working = true;
        // With the dialog as its context, the call is dropped if the dialog is destroyed first.
        // The step is moved into the lambda before the queue entry is popped, and the dialog is
        // still modal when the step runs, so boxes may open on top of it.
        QTimer::singleShot(0, dialog, [this, dialog, step = std::move(m_steps.front())] {
            step(*dialog);
            m_working = false;
        });
        m_steps.pop_front();
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    // Becomes null when the dialog is destroyed, so a later dialog that happens to get the same
    // address is still taken as a new one.
    QPointer<QDialog> m_current;
    bool m_working = false;
};

// Configuration files the simulated modulator card takes.
void WriteFpgaFiles(const std::string& folder) {
    fs::create_directories(folder);
    const std::vector<uint8_t> bits = modtest::BitFile();
    for (const char* name : {"U600.bit", "U700.bit"})
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bits.data()), std::streamsize(bits.size()));
}

// The program's window over the application on the simulated card, attached as the program attaches it.
class WindowRig {
public:
    explicit WindowRig(OptionBoard board = OptionBoard::None) {
        for (const char* sub : {"/config", "/run", "/start", "/drives/e"})
            fs::create_directories(m_dir.Path() + sub);
        // The drive root and the uptime offset belong to the whole process. The old root is kept
        // here so that the destructor can put it back for the next rig.
        m_driveRoot = platform::Drives().Root();
        platform::Drives().SetRoot(m_dir.Path() + "/drives");  // the data folder "E:\" is there
        platform::SetUptimeOffsetMilliseconds(1'000'000'000);  // long past the first 100 seconds
        CCardHardwareConfig c;
        c.optionBoard = board;
        c.modulatorFolder = m_dir.Path() + "/kvr_config";
        if (board == OptionBoard::IsdbtModulator) WriteFpgaFiles(c.modulatorFolder);
        m_hardware = std::make_unique<CCardHardware>(c);
        std::string error;
        EXPECT_EQ(m_hardware->OpenPorts(error), 0) << error;
        CApplicationOptions o;
        // The three folders lie in the rig's own temporary folder, so settings stored by one run
        // cannot turn up in the next.
        o.configFolder = m_dir.Path() + "/config";
        o.runtimeFolder = m_dir.Path() + "/run";
        o.startFolder = m_dir.Path() + "/start";
        o.frontPanel = false;
        // Counts the request instead of restarting anything, which lets a case check that OK asked
        // for exactly one restart.
        o.restartRemoteServer = [this] { ++restarts; };
        m_app = std::make_unique<CApplication>(window, window, *m_hardware, o);
        // Built after the application, because the dialogs work on its instrument and its private
        // settings.
        m_dialogs =
            std::make_unique<CQtDialogs>(&window, window, &m_app->PrivateSetting(), m_app->Instrument(),
                                         DialogContextFor(*m_app, &m_hardware->Card()));
        // The window is attached before InitInstance, so commands and updates are already
        // connected when the start-up runs.
        m_attached.emplace(AttachWindow(window, *m_app, *m_dialogs));
        window.show();
        // A constructor cannot end the test, so the result is kept for the test to check with
        // ASSERT_TRUE before it goes on.
        started = m_app->InitInstance() == kAppOk;
        EXPECT_TRUE(started);
    }
    // Takes things down in the reverse order: the application exits while the window is still
    // attached, then the attachment goes, then the dialogs, which use the instrument, and then the
    // application that owns it. The hardware, which the application refers to, is a member and is
    // destroyed after this body.
    ~WindowRig() {
        m_app->ExitInstance();
        m_attached.reset();
        m_dialogs.reset();
        m_app.reset();
        platform::SetUptimeOffsetMilliseconds(0);
        platform::Drives().SetRoot(m_driveRoot);
    }

    CInstrument& Inst() { return m_app->Instrument(); }
    CApplication& Application() { return *m_app; }
    CCardHardware& Hardware() { return *m_hardware; }
    // Writes the content to a temporary file and opens it through the document, as a chosen file
    // would be. A failed opening is recorded, and the path is returned all the same.
    std::string OpenFile(const ::test::Bytes& content, const char* name = "clip.trp") {
        const std::string path = m_dir.Write(name, content);
        EXPECT_EQ(m_app->Document()->OpenDataFile(path), kDocOk);
        return path;
    }

    // The menu item of `command`, chosen: its popup opens (its states from the update rules) and the item
    // is triggered, as a click does.
    void Choose(uintptr_t command) {
        QAction* action = nullptr;
        for (QAction* a : window.menuBar()->findChildren<QAction*>()) {
            // An action without data would read as command 0, so isValid is asked first. If
            // several actions carry the command, the last one found is used.
            if (a->data().isValid() && a->data().toULongLong() == command) action = a;
        }
        ASSERT_NE(action, nullptr) << command;
        auto* popup = qobject_cast<QMenu*>(action->parent());
        ASSERT_NE(popup, nullptr);
        Q_EMIT popup->aboutToShow();
        // trigger does nothing on a disabled action, so without this check a disabled item would
        // only show up later as a dialog that never opened.
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
    }
    // The tree's pop-up menu on the first item that `wanted` picks, and its one item chosen.
    void ChooseInTree(const std::function<bool(const QModelIndex&)>& wanted) {
        QTreeView* tree = window.Tree();
        const QModelIndex at = FindInTree(wanted);
        ASSERT_TRUE(at.isValid());
        // Brought into view first, so that the centre of its rectangle is a point in the visible
        // part of the tree, as it would be for a real right click.
        tree->scrollTo(at);
        Q_EMIT tree->customContextMenuRequested(tree->visualRect(at).center());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(menu->actions().isEmpty());
        QAction* item = menu->actions().front();
        // The pop-up is closed before its item is triggered, so it no longer holds the input when
        // the item's dialog opens.
        menu->close();
        item->trigger();
    }
    // The option bar's button of `command`.
    void PressOptionButton(uintptr_t command) {
        for (QAction* a : window.OptionBar()->actions()) {
            if (a->data().isValid() && a->data().toULongLong() == command) return a->trigger();
        }
        ADD_FAILURE() << "no button " << command;
    }
    // Serves the window until the robot has done its steps and nothing modal is left (and what the
    // dialogs posted has been handled).
    void Serve(ModalRobot& robot, int limitMs = 15000) {
        // A dialog the robot cannot end fails the test instead of holding it: everything modal is cancelled.
        QTimer guard;
        // A dialog that runs its own loop inside processEvents keeps the condition of the while
        // loop below from being looked at. This timer fires in that inner loop too, so it can
        // still end the wait.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "a dialog was still open after the time limit";
            // Dialogs can be stacked, so each pass cancels the one on top until no modal dialog is
            // left.
            while (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                d->done(QDialog::Rejected);
                d->hide();
            }
        });
        guard.start(limitMs);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!robot.Done() && std::chrono::steady_clock::now() < end)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(robot.Done()) << "the dialogs were not done in time";
        ServeFor(100);
    }
    static void ServeFor(int ms) { CQtMainWindow::ServeFor(ms); }

    QModelIndex FindInTree(const std::function<bool(const QModelIndex&)>& wanted) {
        return Find(window.Tree()->model(), {}, wanted);
    }

    // Members are built in the order of declaration. Moved below window, this would have a QWidget
    // constructed with no QApplication, and Qt ends the program for that.
    QApplication& qt = App();  // before any widget
    CQtMainWindow window;
    int restarts = 0;
    bool started = false;

private:
    // Searches depth first through column 0: an item is tested before its children, and those
    // before its next sibling. The first match is returned, or an invalid index when there is
    // none.
    static QModelIndex Find(QAbstractItemModel* model, const QModelIndex& parent,
                            const std::function<bool(const QModelIndex&)>& wanted) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            if (wanted(i)) return i;
            if (QModelIndex below = Find(model, i, wanted); below.isValid()) return below;
        }
        return {};
    }

    ::test::TempDir m_dir;
    std::string m_driveRoot;
    std::unique_ptr<CCardHardware> m_hardware;
    std::unique_ptr<CApplication> m_app;
    std::unique_ptr<CQtDialogs> m_dialogs;
    // Optional because the attachment can be made only once the application and the dialogs exist,
    // and has to be dropped before them.
    std::optional<CQtMainWindow::Attachment> m_attached;
};

bool IsPcrItem(const QModelIndex& i) {
    return i.data(CStreamTreeModel::KindRole).toInt() == CStreamTreeModel::kPcrKind;
}

// What the dialogs may change, to see that Cancel left all of it.
struct Snapshot {
    // Copies the values, so a snapshot keeps the old state while the instrument goes on changing.
    explicit Snapshot(WindowRig& rig)
        : settings(rig.Inst().Settings()),
          socket(rig.Inst().RemoteSocket()),
          channel(rig.Inst().Modulator().Channel()),
          restarts(rig.restarts),
          connected(rig.Inst().Ieee1394().Connected()) {}
    // Of the socket settings only the port and the two terminators count. The restart count is
    // compared as well, so a cancelled dialog must not ask for a restart either.
    bool operator==(const Snapshot& o) const {
        return settings == o.settings && socket.port == o.socket.port && socket.txTerm == o.socket.txTerm &&
               socket.rxTerm == o.socket.rxTerm && channel == o.channel && restarts == o.restarts &&
               connected == o.connected;
    }
    InstrumentSettings settings;
    RemoteSocketSettings socket;
    int channel;
    int restarts;
    bool connected;
};

enum class Mode { Play, Record };
// The way the user gets to the dialog; Open turns it into the matching call on the rig.
enum class Opener { Menu, TreePcr, TreeRoot, OptionBar };

// One dialog: how it is reached, what it shows and what its OK changes. Each entry is run twice,
// with Cancel and with OK, and names only what differs from the defaults: play mode, no option
// board, opened from the menu.
struct DialogCase {
    const char* name;
    uintptr_t command;
    Mode mode = Mode::Play;
    OptionBoard board = OptionBoard::None;
    Opener opener = Opener::Menu;
    std::function<void(WindowRig&)> prepare = {};
    // Checks what the dialog shows on opening and edits it as a user would (no OK or Cancel yet).
    std::function<void(QDialog&, WindowRig&)> fill = {};
    // After OK: what has changed in the instrument (null: a dialog that only shows).
    std::function<void(WindowRig&)> applied = {};
    // The dialogs that come after the first one on OK (the password before the calibration).
    std::vector<ModalRobot::Step> after = {};
    // Compared as a whole, order included. The Cancel run expects no box at all.
    std::vector<std::string> okBoxes = {};  // the message boxes of the OK run
};

const std::vector<DialogCase>& Cases() {
    static const std::vector<DialogCase> cases = {
        {.name = "Clock",
         .command = kCmdClock,
         .prepare = [](WindowRig& r) { ASSERT_EQ(r.Inst().SetRate(1, 9), 0); },
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_EQ(Text(d, "numerator"), "1");
                 EXPECT_EQ(Text(d, "denominator"), "9");
                 EXPECT_EQ(Text(d, "rate"), "3.000000");
                 Type(d, "denominator", "3");
                 // The rate is 27 times numerator over denominator: 1/9 gives 3, and 3 as the
                 // denominator gives 9. It has to follow the typing, before OK is pressed.
                 EXPECT_EQ(Text(d, "rate"), "9.000000");
             },
         .applied = [](WindowRig& r) { EXPECT_EQ(r.Inst().Settings().m_rateDen, 3u); }},
        {.name = "Set Non-TS Sync",
         .command = kCmdSyncNonTs,
         .prepare =
             [](WindowRig& r) {
                 r.Inst().SetPsyncOn(true);
                 r.Inst().SetPsyncInterval(200);
             },
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_TRUE(Child<QCheckBox>(d, "psync")->isChecked());
                 EXPECT_EQ(Text(d, "interval"), "200");
                 Child<QCheckBox>(d, "dvalid")->setChecked(true);
                 Type(d, "width", "100");
             },
         .applied =
             [](WindowRig& r) {
                 EXPECT_TRUE(r.Inst().Settings().m_dvalidOn);
                 EXPECT_EQ(r.Inst().Settings().m_dvalidWidth, 100);
                 // The case never sets the sync mode itself, so OK must select it along with
                 // storing the widths.
                 EXPECT_EQ(r.Inst().Settings().m_sync, PlaySync::NonTs);
             }},
        {.name = "PCR Initial Value",
         .command = kCmdPcrInitial,
         .prepare =
             [](WindowRig& r) {
                 r.OpenFile(::test::ProgrammeAtRate(188 * 1000, 3.0));  // a TS with update on
                 r.Inst().SetPcrInitial(1234, 5);
             },
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_EQ(Text(d, "base"), "1234");
                 EXPECT_EQ(Text(d, "extension"), "5");
                 Type(d, "base", "90000");
             },
         .applied = [](WindowRig& r) { EXPECT_EQ(r.Inst().Settings().m_pcrBase, 90000u); }},
        {.name = "Start/Stop Position",
         .command = kCmdStartStop,
         .prepare = [](WindowRig& r) { r.OpenFile(::test::ProgrammeAtRate(188 * 1000, 3.0)); },
         .fill =
             [](QDialog& d, WindowRig&) {
                 // The file holds 1000 packets of 188 bytes, counted from 0, so the stop position
                 // starts out at the last packet, 999.
                 EXPECT_EQ(Text(d, "stop"), "999");
                 Type(d, "stop", "600");
             },
         .applied = [](WindowRig& r) { EXPECT_EQ(r.Inst().Settings().m_stopPos, 600u); }},
        {.name = "Others (Play)",
         .command = kCmdOther,
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_EQ(Child<QComboBox>(d, "standard")->currentText(), "ARIB");
                 EXPECT_EQ(Child<QComboBox>(d, "numeric")->currentText(), "Hex");
                 Pick(d, "numeric", 0);
             },
         .applied =
             [](WindowRig& r) {
                 EXPECT_EQ(r.Inst().Settings().m_numeric, analysis::NumericFormat::Decimal);
             }},
        {.name = "Communication",
         .command = kCmdCommunication,
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_EQ(Text(d, "port"), "49152");
                 EXPECT_EQ(Child<QComboBox>(d, "tx")->currentText(), "CRLF");
                 Type(d, "port", "5025");
                 Pick(d, "tx", 0);
             },
         .applied =
             [](WindowRig& r) {
                 EXPECT_EQ(r.Inst().RemoteSocket().port, 5025);
                 EXPECT_EQ(r.Inst().RemoteSocket().txTerm, 0);
                 EXPECT_EQ(r.restarts, 1);  // the remote-control subsystem listens on the new port
             }},
        {.name = "STATUS",
         .command = kCmdStatus,
         .fill =
             [](QDialog& d, WindowRig& r) {
                 uint32_t hw = 0, code = 0;
                 // The expected versions are read from the card rather than written down here. The
                 // dialog shows each with at least two digits, so a 3 appears as "03".
                 ASSERT_EQ(r.Hardware().Card().MainBoardVersions(hw, code), 0);
                 EXPECT_EQ(Text(d, "model"), "ZR5000");
                 EXPECT_EQ(Text(d, "r0c1"), QString::asprintf("%02u", hw));
                 EXPECT_EQ(Text(d, "r0c2"), QString::asprintf("%02u", code));
             }},
        {.name = "Target",
         .command = kCmdTarget,
         .mode = Mode::Record,
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_EQ(Text(d, "sizeMB"), "50");
                 Type(d, "sizeMB", "20");
             },
         .applied = [](WindowRig& r) { EXPECT_EQ(r.Inst().Settings().m_recordSizeMB, 20); }},
        {.name = "Others (Record)",
         .command = kCmdOther,
         .mode = Mode::Record,
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_EQ(Child<QComboBox>(d, "standard")->currentText(), "ARIB");
                 Child<QComboBox>(d, "standard")->setCurrentIndex(2);  // DVB
             },
         .applied =
             [](WindowRig& r) {
                 EXPECT_EQ(r.Inst().Settings().m_standard, ts::StreamType::Dvb);
                 // The choice must reach the stored setting and also the stream type the
                 // instrument reports for recording.
                 EXPECT_EQ(r.Inst().RecordStreamType(), ts::StreamType::Dvb);
             }},
        {.name = "PCR Inaccuracy",
         .command = kCmdPcrAccuracy,
         .opener = Opener::TreePcr,
         .prepare = [](WindowRig& r) { r.OpenFile(::test::ProgrammeAtRate(188 * 1000, 3.0)); },
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_EQ(Child<QComboBox>(d, "pattern")->currentText(), "Sine");
                 EXPECT_FALSE(Child<QPushButton>(d, "undo")->isEnabled());
                 Type(d, "amplitude", "27");
             },
         .applied =
             [](WindowRig& r) {
                 EXPECT_TRUE(r.Inst().Settings().m_pcrStressOn);
                 EXPECT_EQ(r.Inst().Settings().m_pcrStressAmplitude, 27);
                 // The tree marks the stressed PCR item with the stressed icon.
                 const QModelIndex pcr = r.FindInTree(IsPcrItem);
                 // FindInTree gives the first PCR item, the same one whose pop-up opened the
                 // dialog, so its id must be the stressed PID.
                 EXPECT_EQ(pcr.data(CStreamTreeModel::IdRole).toInt(), r.Inst().Settings().m_pcrStressPid);
                 EXPECT_EQ(r.window.TreeModel()->IconNumber(pcr), 42);
             }},
        {.name = "ISDB-T Information",
         .command = kCmdIsdbtInformation,
         .opener = Opener::TreeRoot,
         .prepare =
             [](WindowRig& r) {
                 ::test::IsdbtSpec spec;
                 spec.units = 5000;
                 spec.iip = ::test::IsdbtIip(3, 1, false);
                 r.OpenFile(::test::IsdbtFile(spec), "isdbt.trp");
             },
         .fill = [](QDialog& d, WindowRig&) { EXPECT_EQ(Text(d, "guard"), "1/16"); }},
        {.name = "IEEE1394 (no card operations: no nodes)",
         .command = kCmdPtoPConnect,
         .board = OptionBoard::Ieee1394,
         .fill = [](QDialog& d, WindowRig&) { EXPECT_EQ(Child<QComboBox>(d, "instrument")->count(), 0); },
         .okBoxes = {kSelectInstrument}},
        {.name = "IEEE 1394 probe (no card operations: no nodes)",
         .command = kCmdProbe,
         .mode = Mode::Record,
         .board = OptionBoard::Ieee1394,
         .fill = [](QDialog& d, WindowRig&) { EXPECT_EQ(Child<QComboBox>(d, "source")->count(), 0); },
         .okBoxes = {kSelectSource}},
        {.name = "ISDB-T RF Parameter",
         .command = kCmdRfParameter,
         .board = OptionBoard::IsdbtModulator,
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_EQ(Child<QComboBox>(d, "uhf")->currentText(), "13");
                 // The list starts at channel 13, so an index is the channel less 13: channel 62
                 // is index 49.
                 Child<QComboBox>(d, "uhf")->setCurrentIndex(62 - 13);
             },
         .applied = [](WindowRig& r) { EXPECT_EQ(r.Inst().Modulator().Channel(), 62); }},
        {.name = "ISDB-T RF Parameter (the bar's channel display)",
         .command = kCmdModulatorChannel,
         .board = OptionBoard::IsdbtModulator,
         .opener = Opener::OptionBar,
         .fill = [](QDialog& d, WindowRig&) { Child<QComboBox>(d, "uhf")->setCurrentIndex(20 - 13); },
         .applied = [](WindowRig& r) { EXPECT_EQ(r.Inst().Modulator().Channel(), 20); }},
        {.name = "ISDB-T Clock Source",
         .command = kCmdRfClockSource,
         .mode = Mode::Record,
         .board = OptionBoard::IsdbtModulator,
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_TRUE(Child<QAbstractButton>(d, "asi")->isChecked());
                 Child<QAbstractButton>(d, "extRef")->click();
             },
         .applied =
             [](WindowRig& r) { EXPECT_EQ(r.Inst().Settings().m_clockSource, ClockSource::ExtRef10MHz); }},
        {.name = "ISDB-T Calibration (no card operations: calibration mode fails)",
         .command = kCmdCalibration,
         .board = OptionBoard::IsdbtModulator,
         .fill =
             [](QDialog& d, WindowRig&) {
                 EXPECT_EQ(Text(d, "password"), "");
                 Type(d, "password", "vqm825hsd");  // the delivered password
             },
         .after = {[](QDialog& d) {
             // Entering calibration mode has failed by now, which brought up the first box, so the
             // value fields must be disabled.
             EXPECT_FALSE(Child<QLineEdit>(d, "iCoarse")->isEnabled());
             d.reject();  // asks, and the robot answers OK
         }},
         .okBoxes = {kMsgEnterCal, kAskExitWithoutSave}},
    };
    return cases;
}

// The tree's openers pick their item by its place and do not use the command; there it serves only
// for the caption check in the test.
void Open(WindowRig& rig, const DialogCase& c) {
    switch (c.opener) {
        case Opener::Menu:
            return rig.Choose(c.command);
        case Opener::OptionBar:
            return rig.PressOptionButton(c.command);
        case Opener::TreePcr:
            return rig.ChooseInTree(IsPcrItem);
        case Opener::TreeRoot:
            return rig.ChooseInTree(
                [&rig](const QModelIndex& i) { return rig.window.TreeModel()->IsRoot(i); });
    }
}

// Runs each case twice, each time on a new rig, so nothing changed by one run can reach another.
// After Cancel the snapshot must be unchanged; after OK the case's own check decides.
TEST(WindowDialogs, EachOpensFromItsMenuFilledInOkAppliesCancelChangesNothing) {
    for (const DialogCase& c : Cases()) {
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (ok ? ", OK" : ", Cancel"));
            WindowRig rig(c.board);
            ASSERT_TRUE(rig.started);
            if (c.mode == Mode::Record) {
                rig.Choose(kCmdRecordMode);
                // Lets the window's events run before the mode is checked and the case is
                // prepared.
                WindowRig::ServeFor(100);
                ASSERT_TRUE(rig.Inst().IsRecordMode());
            }
            if (c.prepare) c.prepare(rig);
            WindowRig::ServeFor(50);
            // Taken after prepare, so what the case sets up belongs to the starting state and is
            // not mistaken for a change made by the dialog.
            const Snapshot before(rig);
            ModalRobot robot;
            robot.Then([&](QDialog& d) {
                if (c.fill) c.fill(d, rig);
                if (ok) {
                    d.accept();
                } else {
                    d.reject();
                }
                // An OK with no node in the list brings up a box and leaves the dialog open.
                // Without this call it would stay open until the time limit.
                if (d.isVisible()) d.reject();  // a refused OK: the dialog stays, and is left with Cancel
            });
            if (ok) {
                // These dialogs follow only on OK. Queued for the Cancel run, their steps would
                // never be used and the robot would never be done.
                for (const ModalRobot::Step& s : c.after) robot.Then(s);
            }
            // The robot has its steps before the dialog is opened, since a dialog with its own
            // loop may not return from this call until it is closed.
            Open(rig, c);
            rig.Serve(robot);
            // Must end the test here, because front on an empty list is undefined.
            ASSERT_FALSE(robot.titles.empty()) << "no dialog opened";
            EXPECT_EQ(robot.titles.front(),
                      DialogCommandCaption(c.command));  // the caption the headless log names
            if (!ok || !c.applied) {
                // A dialog without an applied check only shows things, so even its OK must leave
                // the snapshot as it was.
                EXPECT_TRUE(Snapshot(rig) == before);
            } else {
                c.applied(rig);
            }
            EXPECT_EQ(robot.boxes, ok ? c.okBoxes : std::vector<std::string>{});
        }
    }
}

TEST(WindowDialogs, TheTimerStartsPlaybackThroughTheFrameWhenItsTimeComes) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.OpenFile(::test::ProgrammeAtRate(188 * 20000, 3.0));
    ModalRobot robot;
    robot.Then([](QDialog& d) {
        // Date and time come from one reading of the clock, so midnight cannot fall between the
        // two. The two seconds leave time to accept this dialog and see the waiting one open.
        const QDateTime at = QDateTime::currentDateTime().addSecs(2);
        Child<QDateEdit>(d, "date")->setDate(at.date());
        Child<QTimeEdit>(d, "time")->setTime(at.time());
        d.accept();
    });
    bool waited = false;
    robot.Then([&](QDialog& d) {
        EXPECT_EQ(Text(d, "mode"), "Play Mode");
        // The step returns without closing the dialog. The robot then leaves it alone, as it is
        // still m_current, and Serve waits until it is gone.
        waited = true;  // and it ends by itself when the time has come
    });
    rig.Choose(kCmdTimer);
    rig.Serve(robot);
    EXPECT_TRUE(waited);
    // The waiting dialog may be gone before playback runs, so the state is polled for up to five
    // seconds while events are served.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (rig.Inst().RunState() != RunState::Playing && std::chrono::steady_clock::now() < end)
        WindowRig::ServeFor(20);
    EXPECT_EQ(rig.Inst().RunState(), RunState::Playing);
    EXPECT_TRUE(robot.boxes.empty()) << robot.boxes.front();
    // Post only queues the message, so events must be served before the state can be expected to
    // change.
    rig.Application().MainWindow().Post(CommandMessage(kCmdStop));  // F11
    WindowRig::ServeFor(200);
    EXPECT_NE(rig.Inst().RunState(), RunState::Playing);
}

}  // namespace
}  // namespace orbitrax::dialogs::qt
