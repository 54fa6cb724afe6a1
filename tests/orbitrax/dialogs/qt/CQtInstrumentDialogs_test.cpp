#include "orbitrax/dialogs/qt/CQtInstrumentDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "orbitrax/dialogs/CDialogCommands.h"
#include "orbitrax/dialogs/DialogTexts.h"
#include "orbitrax/dialogs/I1394Link.h"
#include "orbitrax/dialogs/IIsdbtCalibration.h"
#include "orbitrax/dialogs/qt/CQtTimerDialog.h"
#include "tests/orbitrax/app/InstrumentFixture.h"

namespace orbitrax::dialogs::qt {
namespace {

// QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// static. The application is created once, on the first call, and is never deleted, which keeps Qt
// teardown out of static destruction.
QApplication& App() {
    static int argc = 1;
    static char name[] = "dialogs_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A picture of the open dialog for people to look at.
void Shot(QDialog& d, const char* name) {
    // mkpath also succeeds when the directory already exists, so repeated runs write over the
    // earlier pictures.
    QDir().mkpath(ORBITRAX_SCREENSHOTS);
    d.adjustSize();
    // Lets pending layout and resize events run before grab(), so the picture has the adjusted
    // size.
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(QString(ORBITRAX_SCREENSHOTS) + "/dialog_" + name + ".png")) << name;
}

// Looks a widget up by its Qt object name and type, so renaming a widget in a dialog breaks the
// tests here. EXPECT_NE records a failure but does not stop the test, and null is still returned;
// SetText and Type check for it.
template <class W>
W* Child(QDialog& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// QLineEdit::setText emits textChanged but not textEdited, so a dialog that listens for user edits
// does not notice this. Use Type() where the dialog must react to the typing itself.
void SetText(QDialog& d, const char* name, const QString& text) {
    if (QLineEdit* e = Child<QLineEdit>(d, name)) e->setText(text);
}

// As the user types it: the text, told to the view.
void Type(QDialog& d, const char* name, const QString& text) {
    if (QLineEdit* e = Child<QLineEdit>(d, name)) {
        e->setText(text);
        Q_EMIT e->textEdited(text);
    }
}

// Offers two nodes, so the IEEE 1394 dialogs have an index 0 and an index 1 to choose between.
// Connect and Disconnect report success with 0.
class FakeLink : public I1394Link {
public:
    std::vector<Ieee1394Node> RefreshCatalog() override {
        return {{"Sony", "DSR-45"}, {"Panasonic", "TU-MHD"}};
    }
    bool TunerAllowed() const override { return true; }
    int Connect() override { return 0; }
    int Disconnect() override { return 0; }
};

// Keeps the DAC values per channel in a map that tests can inspect. Store and Values work on the
// same map, so a dialog that rereads after a refused store gets the last accepted values.
class FakeCalibration : public IIsdbtCalibration {
public:
    int EnterCalibration() override { return 0; }
    int ExitCalibration() override { return 0; }
    int LoadFromNvram() override { return 0; }
    int SaveToNvram() override { return 0; }
    int Store(int channel, const DacValues& v) override {
        // The refusal comes before the write: 15 is stored, while 16 returns an error code and
        // leaves the channel as it was.
        if (v.iCoarse > 15) return -23998;
        values[channel] = v;
        return 0;
    }
    int Values(int channel, DacValues& out) override {
        // operator[] creates a default entry for a channel that was never stored, so reading an
        // unknown channel succeeds.
        out = values[channel];
        return 0;
    }
    int SetCalSignal(bool) override { return 0; }
    std::map<int, DacValues> values;
};

// The context holds pointers to members and a lambda that captures this, so the fixture must stay
// at one address and not be copied.
struct QtFixture : InstrumentFixture {
    // Members are initialised before the body calls App(), so in the first fixture the seam is
    // constructed while no QApplication exists yet. Its constructor therefore must not create
    // widgets.
    QtFixture() : seam(ui) {
        App();
        CDialogCommands::Context c;
        c.dataFile = [] { return std::string("/data/a.ts"); };
        // 8388608 bits per second is 1048576 bytes, or 1 MB, per second. That is why the record
        // target test sees the same number, 50, for megabytes and seconds.
        c.recordRateBps = [] { return uint64_t(8388608); };
        // 256 shifted left by 20 is 256 MB in bytes, which the target dialog shows as "(256 MB
        // Free)".
        c.ramBufferBytes = [] { return uint64_t(256) << 20; };
        c.stressPidAtCursor = [](int& pid, int& pid2) { pid = 0x100, pid2 = 0x101; };
        c.isdbtInfo = [this] { return &isdbt; };
        c.boardVersions = [] { return BoardVersions{.mainHardware = 2, .mainCode = 11}; };
        c.link1394 = &link;
        c.calibration = &calibration;
        commands = std::make_unique<CDialogCommands>(inst, ui, seam, std::move(c));
        isdbt.current.mode = 3;
        isdbt.current.guardInterval = 1;
        // One segment here and twelve in the next layer make up the 13 segments of an ISDB-T
        // channel.
        isdbt.current.layers[0] = {.modulation = 1, .codingRate = 1, .interleaving = 2, .segments = 1};
        isdbt.current.layers[1] = {.modulation = 3, .codingRate = 2, .interleaving = 2, .segments = 12};
    }
    // Runs the command with `drive` working the dialog it opens.
    void Command(uintptr_t id, CQtInstrumentDialogs::Driver drive) {
        // Must come before Handle(), because the dialog is opened and worked inside that call. The
        // driver runs again for a dialog opened from within another.
        seam.SetDriver(std::move(drive));
        bool handled = false;
        commands->Handle(CommandMessage(id), handled);
        EXPECT_TRUE(handled);
    }

    CQtInstrumentDialogs seam;
    FakeLink link;
    FakeCalibration calibration;
    analysis::IsdbtInfo isdbt;
    // Declared last so that it is destroyed first, while the seam, link, calibration and isdbt it
    // refers to still exist.
    std::unique_ptr<CDialogCommands> commands;
};

// Cancel is tried first, with a changed denominator, and the whole settings object is compared, so
// a change leaking into any compared field would show.
TEST(QtDialogs, ClockShowsTheSettingsAppliesOnOkAndNothingOnCancel) {
    QtFixture f;
    const InstrumentSettings before = f.inst.Settings();
    f.Command(kCmdClock, [](QDialog& d) {
        SetText(d, "denominator", "9");
        d.reject();
    });
    EXPECT_EQ(f.inst.Settings(), before);
    f.Command(kCmdClock, [](QDialog& d) {
        EXPECT_EQ(Child<QLineEdit>(d, "rate")->text(), "27.000000");
        Child<QAbstractButton>(d, "source1")->click();
        EXPECT_TRUE(Child<QPushButton>(d, "reference")->isEnabled());
        // A rate typed key by key (each key told to the view) becomes a ratio when the field is left.
        Type(d, "rate", "9");
        // Setting text from code never emits editingFinished, so leaving the field is signalled by
        // hand. 27 MHz over 9 MHz gives denominator 3; denominator 2 below gives 27 / 2 = 13.5.
        Q_EMIT Child<QLineEdit>(d, "rate")->editingFinished();
        EXPECT_EQ(Child<QLineEdit>(d, "denominator")->text(), "3");
        EXPECT_EQ(Child<QLineEdit>(d, "rate")->text(), "9.000000");
        SetText(d, "denominator", "2");
        Q_EMIT Child<QLineEdit>(d, "denominator")->editingFinished();
        EXPECT_EQ(Child<QLineEdit>(d, "rate")->text(), "13.500000");
        Shot(d, "clock");
        d.accept();
    });
    EXPECT_EQ(f.inst.Settings().m_rateDen, 2u);
    EXPECT_EQ(f.inst.Settings().m_clockSource, ClockSource::ExtRef10MHz);
}

// Checks which nested choices outlive a cancelled Clock dialog. The default packet size is stored
// by its own OK, while the external reference is only held by Clock and is dropped with it.
TEST(QtDialogs, NestedClockDialogs) {
    QtFixture f;
    int step = 0;
    f.Command(kCmdClock, [&](QDialog& d) {
        // The increment happens in this first test, so the nested calls see 2 and then 3 in the
        // branches below. The outer call is still on the stack, waiting inside click(), while they
        // run.
        if (step++ == 0) {  // the Clock dialog: open both nested ones
            Child<QAbstractButton>(d, "source1")->click();
            Child<QPushButton>(d, "reference")->click();
            EXPECT_EQ(Child<QPushButton>(d, "reference")->text(), "27.0");
            Child<QPushButton>(d, "defaultRate")->click();
            EXPECT_EQ(Child<QLineEdit>(d, "rate")->text(), "29.297872");  // 27 x 204 / 188
            d.reject();
        } else if (step == 2) {  // External Reference
            Child<QAbstractButton>(d, "choice1")->click();
            Shot(d, "external_reference");
            d.accept();
        } else {  // Default Clock: 188 to 204 keeps the packet rate
            Child<QComboBox>(d, "packetSize")->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user,
            // so the test emits it.
            Q_EMIT Child<QComboBox>(d, "packetSize")->activated(1);
            Shot(d, "default_clock");
            d.accept();
        }
    });
    EXPECT_EQ(f.inst.Settings().m_defaultPacketSize, 204);
    EXPECT_EQ(f.inst.Settings().m_extRefSelect, ExternalReference::Ref10MHz);  // Clock was cancelled
}

TEST(QtDialogs, RecordTargetAndItsRefusal) {
    QtFixture f;
    f.inst.SetRecordMode(true);
    f.Command(kCmdTarget, [&](QDialog& d) {
        EXPECT_EQ(Child<QLineEdit>(d, "sizeMB")->text(), "50");
        EXPECT_EQ(Child<QLineEdit>(d, "seconds")->text(), "50");
        Q_EMIT Child<QComboBox>(d, "medium")->activated(0);  // RAM
        EXPECT_EQ(Child<QLabel>(d, "free")->text(), "(256 MB Free)");
        Child<QLineEdit>(d, "sizeMB")->setText("0");
        Q_EMIT Child<QLineEdit>(d, "sizeMB")->textEdited("0");
        d.accept();
        // A refused accept() leaves the result at Rejected and the dialog open, so the same driver
        // call can correct the value and try again.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(f.ui.Messages().back(), kRecordSizeZero);
        Child<QLineEdit>(d, "sizeMB")->setText("20");
        Q_EMIT Child<QLineEdit>(d, "sizeMB")->textEdited("20");
        Child<QSlider>(d, "trigger")->setValue(10);
        EXPECT_EQ(Child<QLabel>(d, "percent")->text(), "10%");
        // 10% of the 20 MB record size is 2 MB before the trigger.
        EXPECT_EQ(Child<QLabel>(d, "preMB")->text(), "2");
        Shot(d, "target");
        d.accept();
    });
    EXPECT_EQ(f.inst.Settings().m_recordSizeMB, 20);
    EXPECT_EQ(f.inst.Settings().m_triggerPercent, 10);
}

TEST(QtDialogs, TimerStartAndWaiting) {
    QtFixture f;
    int step = 0;
    f.Command(kCmdTimer, [&](QDialog& d) {
        if (step++ == 0) {
            Child<QDateEdit>(d, "date")->setDate(QDate::currentDate().addDays(1));
            Shot(d, "timer");
            d.accept();
            return;
        }
        EXPECT_EQ(Child<QLabel>(d, "mode")->text(), "Play Mode");
        Shot(d, "timer_waiting");
        // The answer must be queued before reject(), since the question is asked during that call.
        // Cancel here refuses the abort, so the dialog stays visible.
        f.ui.QueueAnswer(Answer::Cancel);
        d.reject();  // asks first, and stays
        EXPECT_TRUE(d.isVisible());
        // The cast holds because the second dialog of this command is the waiting one. A time two
        // days ahead lies past the start set for tomorrow, so the wait ends without another
        // question.
        static_cast<CQtTimerWaitDialog&>(d).Tick(std::time(nullptr) + 2 * 86400);
    });
    EXPECT_EQ(f.ui.Questions(), std::vector<std::string>{kAbortTimer});
}

// Checks both sides of the shortest length: with start 0, stop 499 is refused with one message and
// stop 500 is accepted.
TEST(QtDialogs, StartStopPositions) {
    QtFixture f;
    f.inst.SetLastPos(10000);
    f.inst.SetStartStopPositions(0, 10000);
    f.Command(kCmdStartStop, [](QDialog& d) {
        EXPECT_EQ(Child<QLineEdit>(d, "stop")->text(), "10000");
        Child<QLineEdit>(d, "stop")->setText("499");
        Q_EMIT Child<QLineEdit>(d, "stop")->textEdited("499");
        Shot(d, "start_stop");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        Child<QLineEdit>(d, "stop")->setText("500");
        Q_EMIT Child<QLineEdit>(d, "stop")->textEdited("500");
        d.accept();
    });
    EXPECT_EQ(f.inst.Settings().m_stopPos, 500u);
    EXPECT_EQ(f.ui.Messages(), std::vector<std::string>{kLengthOutOfLimits});
}

TEST(QtDialogs, NonTsSyncAndPcrInitialValue) {
    QtFixture f;
    f.Command(kCmdSyncNonTs, [](QDialog& d) {
        // The fields follow their check boxes: interval is disabled at first, and width can be
        // edited once dvalid is ticked.
        EXPECT_FALSE(Child<QLineEdit>(d, "interval")->isEnabled());
        Child<QCheckBox>(d, "psync")->setChecked(true);
        Child<QCheckBox>(d, "dvalid")->setChecked(true);
        EXPECT_TRUE(Child<QLineEdit>(d, "width")->isEnabled());
        SetText(d, "width", "100");
        Shot(d, "non_ts_sync");
        d.accept();
    });
    EXPECT_TRUE(f.inst.Settings().m_dvalidOn);
    EXPECT_EQ(f.inst.Settings().m_dvalidWidth, 100);
    EXPECT_EQ(f.inst.Settings().m_sync, PlaySync::NonTs);

    f.Command(kCmdPcrInitial, [](QDialog& d) {
        EXPECT_EQ(Child<QLineEdit>(d, "base")->text(), "0");
        // 8589934591 is 2^33 - 1, the largest 33-bit PCR base, and needs more than 32 bits to
        // store. 299 is the largest extension, as the extension counts 0 to 299 within one base
        // tick.
        SetText(d, "base", "8589934591");
        SetText(d, "extension", "299");
        Shot(d, "pcr_initial_value");
        d.accept();
    });
    EXPECT_EQ(f.inst.Settings().m_pcrBase, 8589934591u);
}

TEST(QtDialogs, PcrInaccuracyAppliesAndUndoes) {
    QtFixture f;
    f.Command(kCmdPcrAccuracy, [](QDialog& d) {
        EXPECT_FALSE(Child<QPushButton>(d, "undo")->isEnabled());
        Child<QComboBox>(d, "pattern")->setCurrentIndex(3);
        Q_EMIT Child<QComboBox>(d, "pattern")->activated(3);
        SetText(d, "amplitude", "-27000");
        // -27000 ticks of a 27 MHz clock are -27000 / 27000000 s, or -1.00 ms.
        EXPECT_EQ(Child<QLabel>(d, "readout")->text(), "/ 27MHz : -1.00ms");
        SetText(d, "period", "100");
        // One below the period of 100, so the pulse still ends within it.
        SetText(d, "pulseWidth", "99");
        Shot(d, "pcr_inaccuracy");
        d.accept();
    });
    EXPECT_TRUE(f.inst.Settings().m_pcrStressOn);
    EXPECT_EQ(f.inst.Settings().m_pcrStressPulseWidth, 99);
    // Undo takes effect by itself: the driver never calls accept(), yet the stress is off
    // afterwards.
    f.Command(kCmdPcrAccuracy, [](QDialog& d) { Child<QPushButton>(d, "undo")->click(); });
    EXPECT_FALSE(f.inst.Settings().m_pcrStressOn);
}

TEST(QtDialogs, IsdbtDialogs) {
    QtFixture f;
    f.Command(kCmdIsdbtInformation, [](QDialog& d) {
        EXPECT_EQ(Child<QLabel>(d, "guard")->text(), "1/16");
        EXPECT_EQ(Child<QTreeWidget>(d, "layers")->topLevelItem(1)->text(1), "   64QAM");
        Shot(d, "isdbt_information");
        d.accept();
    });
    f.Command(kCmdRfParameter, [](QDialog& d) {
        // The list begins at UHF channel 13, so channel 62 is at index 62 - 13 = 49.
        Child<QComboBox>(d, "uhf")->setCurrentIndex(62 - 13);
        Shot(d, "rf_parameter");
        d.accept();
    });
    EXPECT_EQ(f.inst.Modulator().Channel(), 62);
    f.Command(kCmdRfClockSource, [](QDialog& d) {
        Child<QAbstractButton>(d, "extRef")->click();
        Shot(d, "isdbt_clock_source");
        d.accept();
    });
    EXPECT_EQ(f.inst.Settings().m_clockSource, ClockSource::ExtRef10MHz);

    int step = 0;
    f.Command(kCmdCalibration, [&](QDialog& d) {
        // The password dialog comes first, and the calibration dialog opens only after it is
        // accepted. A wrong password keeps it open and leaves one message.
        if (step++ == 0) {
            SetText(d, "password", "wrong");
            d.accept();
            EXPECT_EQ(d.result(), QDialog::Rejected);
            SetText(d, "password", "vqm825hsd");
            Shot(d, "calibration_password");
            d.accept();
            return;
        }
        Type(d, "iCoarse", "16");  // refused by the card
        // The fake card refuses 16, and the field goes back to the stored 0 instead of keeping the
        // typed text.
        EXPECT_EQ(Child<QLineEdit>(d, "iCoarse")->text(), "0");
        Type(d, "iFine", "200");
        // The fine value was stored under channel 13 as it was typed, so moving on to channel 14
        // does not lose it.
        Child<QPushButton>(d, "next")->click();
        EXPECT_EQ(Child<QComboBox>(d, "channel")->currentText(), "14");
        Shot(d, "calibration");
        // Closing the calibration dialog asks a question, so its answer has to be waiting before
        // accept().
        f.ui.QueueAnswer(Answer::Ok);
        d.accept();
    });
    EXPECT_EQ(f.calibration.values[13].iFine, 200);
    EXPECT_EQ(f.ui.Messages(), (std::vector<std::string>{kPasswordWrong, kMsgICoarse}));
}

TEST(QtDialogs, OthersWithTdtTotAndIsdb) {
    QtFixture f;
    int step = 0;
    f.Command(kCmdOther, [&](QDialog& d) {
        // The counter is copied before any click, because the nested dialogs advance it while this
        // call is still running. The ISDB dialog gets 1 and the time packet dialog gets 2, in the
        // order of the clicks.
        const int at = step++;
        if (at == 0) {
            QComboBox* standard = Child<QComboBox>(d, "standard");
            standard->setCurrentIndex(1);  // ATSC
            EXPECT_EQ(Child<QPushButton>(d, "timePackets")->text(), "STT");
            standard->setCurrentIndex(3);  // MPEG2
            EXPECT_FALSE(Child<QPushButton>(d, "timePackets")->isEnabled());
            // Back to ARIB before the clicks below, as MPEG2 has just disabled the time packet
            // button.
            standard->setCurrentIndex(0);  // ARIB
            Child<QPushButton>(d, "isdb")->click();
            Child<QPushButton>(d, "timePackets")->click();
            Child<QComboBox>(d, "numeric")->setCurrentIndex(0);
            Shot(d, "others");
            d.accept();
        } else if (at == 1) {
            Child<QCheckBox>(d, "convert")->setChecked(false);
            Shot(d, "isdb");
            d.accept();
        } else {
            Child<QAbstractButton>(d, "mode2")->click();
            // The date field is a 16-bit Modified Julian Date, which ends at 65535, on 22 April
            // 2038. 1 January 2039 would be 65789.
            Child<QDateEdit>(d, "date")->setDate(QDate(2039, 1, 1));
            d.accept();
            EXPECT_EQ(d.result(), QDialog::Rejected);  // beyond the TDT's MJD
            Child<QDateEdit>(d, "date")->setDate(QDate(2030, 1, 1));
            Shot(d, "tdt_tot");
            d.accept();
        }
    });
    EXPECT_FALSE(f.inst.Settings().m_isdbtConvert);
    EXPECT_EQ(f.inst.Settings().m_timePacketMode, TimePacketMode::User);
    EXPECT_EQ(f.inst.Settings().m_numeric, analysis::NumericFormat::Decimal);
    EXPECT_EQ(f.ui.Messages(), std::vector<std::string>{kDateTimeOutOfRange});
}

TEST(QtDialogs, CommunicationAndStatus) {
    QtFixture f;
    f.Command(kCmdCommunication, [](QDialog& d) {
        EXPECT_EQ(Child<QLineEdit>(d, "port")->text(), "49152");
        // The arrows step within the port range; typing is not held to it (OK refuses what lies outside).
        Child<QToolButton>(d, "portDown")->click();
        EXPECT_EQ(Child<QLineEdit>(d, "port")->text(), "49151");
        SetText(d, "port", "65535");
        // Already at the top of the range, so the arrow leaves 65535 unchanged.
        Child<QToolButton>(d, "portUp")->click();
        EXPECT_EQ(Child<QLineEdit>(d, "port")->text(), "65535");
        SetText(d, "port", "1023");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        SetText(d, "port", "5025");
        Shot(d, "communication");
        d.accept();
    });
    EXPECT_EQ(f.inst.RemoteSocket().port, 5025);
    f.inst.SetOptionBoard(OptionBoard::IsdbtModulator);
    f.Command(kCmdStatus, [](QDialog& d) {
        EXPECT_EQ(Child<QLabel>(d, "model")->text(), "ZM5100");
        // The fixture's mainHardware value 2, shown with two digits.
        EXPECT_EQ(Child<QLabel>(d, "r0c1")->text(), "02");
        Shot(d, "status");
        d.accept();
    });
}

TEST(QtDialogs, Ieee1394ConnectAndProbe) {
    QtFixture f;
    f.Command(kCmdPtoPConnect, [](QDialog& d) {
        Child<QComboBox>(d, "instrument")->setCurrentIndex(1);
        // Emitted by hand as the user's choice; index 1 is the second node of the fake link and
        // becomes the source node checked after the dialog closes.
        Q_EMIT Child<QComboBox>(d, "instrument")->activated(1);
        Child<QPushButton>(d, "connect")->click();
        // The instrument cannot be changed while the connection is up.
        EXPECT_FALSE(Child<QComboBox>(d, "instrument")->isEnabled());
        Shot(d, "ieee1394_connect");
        d.accept();
    });
    EXPECT_TRUE(f.inst.Ieee1394().Connected());
    EXPECT_EQ(f.inst.Ieee1394().SourceNode(), 1);

    f.inst.SetRecordMode(true);
    f.Command(kCmdProbe, [&](QDialog& d) {
        // Both lists are set to node 0 to provoke the refusal; moving the destination to node 1 is
        // then enough for OK to go through.
        Child<QComboBox>(d, "source")->setCurrentIndex(0);
        Child<QComboBox>(d, "destination")->setCurrentIndex(0);
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(f.ui.Messages().back(), kSourceIsDestination);
        Child<QComboBox>(d, "destination")->setCurrentIndex(1);
        Shot(d, "ieee1394_probe");
        d.accept();
    });
    EXPECT_EQ(f.inst.Ieee1394().Stored().m_mode, Ieee1394Mode::Probe);
}

}  // namespace
}  // namespace orbitrax::dialogs::qt
