#include "orbitrax/dialogs/CDialogCommands.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/ResultTexts.h"
#include "orbitrax/dialogs/C1394ConnectDialog.h"
#include "orbitrax/dialogs/C1394ProbeDialog.h"
#include "orbitrax/dialogs/CCalibrationDialog.h"
#include "orbitrax/dialogs/CClockDialog.h"
#include "orbitrax/dialogs/CCommunicationDialog.h"
#include "orbitrax/dialogs/CDefaultClockDialog.h"
#include "orbitrax/dialogs/CIsdbDialog.h"
#include "orbitrax/dialogs/CIsdbtClockSourceDialog.h"
#include "orbitrax/dialogs/CIsdbtInfoDialog.h"
#include "orbitrax/dialogs/CNonTsSyncDialog.h"
#include "orbitrax/dialogs/COthersDialog.h"
#include "orbitrax/dialogs/CPcrInaccuracyDialog.h"
#include "orbitrax/dialogs/CPcrInitialDialog.h"
#include "orbitrax/dialogs/CRfParameterDialog.h"
#include "orbitrax/dialogs/CStartStopDialog.h"
#include "orbitrax/dialogs/CTargetDialog.h"
#include "orbitrax/dialogs/CTdtTotDialog.h"
#include "orbitrax/dialogs/CTimerDialog.h"
#include "orbitrax/dialogs/DialogTexts.h"
#include "orbitrax/dialogs/I1394Link.h"
#include "orbitrax/dialogs/IIsdbtCalibration.h"

namespace orbitrax::dialogs {

namespace {

using Command = int (CDialogCommands::*)();
struct CommandEntry {
    uintptr_t id;
    Command run;
};

// The 1394 link of a card that is not there: no node on its bus, so nothing to connect.
class NoLink : public I1394Link {
public:
    std::vector<Ieee1394Node> RefreshCatalog() override { return {}; }
    bool TunerAllowed() const override { return false; }
    int Connect() override { return kNo1394NodeSelected; }
    int Disconnect() override { return 0; }
};

// The calibration of a modulator that is not there: every operation fails.
class NoCalibration : public IIsdbtCalibration {
public:
    int EnterCalibration() override { return -1; }
    int ExitCalibration() override { return -1; }
    int LoadFromNvram() override { return -1; }
    int SaveToNvram() override { return -1; }
    int Store(int, const DacValues&) override { return -1; }
    int Values(int, DacValues&) override { return -1; }
    int SetCalSignal(bool) override { return -1; }
};

int PtoP(CDialogCommands& c) {
    return c.Ieee1394(Ieee1394Mode::PointToPoint);
}
int Tuner(CDialogCommands& c) {
    return c.Ieee1394(Ieee1394Mode::Tuner);
}

// Each command id once, with what it opens.
const CommandEntry kCommands[] = {
    {kCmdClock, &CDialogCommands::Clock},
    {kCmdTarget, &CDialogCommands::Target},
    {kCmdTimer, &CDialogCommands::Timer},
    {kCmdStartStop, &CDialogCommands::StartStop},
    {kCmdSyncNonTs, &CDialogCommands::NonTsSync},
    {kCmdPcrInitial, &CDialogCommands::PcrInitialValue},
    {kCmdPcrAccuracy, &CDialogCommands::PcrAccuracy},
    {kCmdIsdbtInformation, &CDialogCommands::IsdbtInformation},
    {kCmdRfParameter, &CDialogCommands::RfParameter},
    {kCmdModulatorChannel, &CDialogCommands::ModulatorChannel},
    {kCmdRfClockSource, &CDialogCommands::RfClockSource},
    {kCmdCalibration, &CDialogCommands::Calibration},
    {kCmdOther, &CDialogCommands::Other},
    {kCmdCommunication, &CDialogCommands::Communication},
    {kCmdStatus, &CDialogCommands::Status},
    {kCmdProbe, &CDialogCommands::Probe},
};

}  // namespace

CDialogCommands::CDialogCommands(CInstrument& instrument, UserInterface& ui, IInstrumentDialogs& dialogs,
                                 Context context)
    : m_instrument(instrument), m_ui(ui), m_dialogs(dialogs), m_context(std::move(context)) {}

bool CDialogCommands::Owns(uintptr_t command) {
    if (command == kCmdPtoPConnect || command == kCmdTunerConnect) return true;
    for (const CommandEntry& e : kCommands)
        if (e.id == command) return true;
    return false;
}

intptr_t CDialogCommands::Handle(const platform::Message& message, bool& handled) {
    handled = false;
    if (message.msg != platform::WM_COMMAND) return 0;
    if (message.wParam == kCmdPtoPConnect || message.wParam == kCmdTunerConnect) {
        handled = true;
        return message.wParam == kCmdPtoPConnect ? PtoP(*this) : Tuner(*this);
    }
    for (const CommandEntry& e : kCommands) {
        if (e.id != message.wParam) continue;
        handled = true;
        return (this->*e.run)();
    }
    return 0;
}

int CDialogCommands::ShowResult(int rc) {
    if (rc < 0) m_ui.ShowMessage(MessageKind::Error, EngineResultMessage(rc));
    return rc;
}

bool CDialogCommands::RunDefaultClock(RateRatio& ratio) {
    CDefaultClockDialog d(m_instrument.Settings());
    if (!m_dialogs.DefaultClock(d)) return false;
    const CDefaultClockDialog::Result r = d.Take();
    if (ShowResult(CDefaultClockDialog::Apply(m_instrument, r)) < 0) return false;
    ratio = r.ratio;
    return true;
}

bool CDialogCommands::RunExternalReference(ReferenceChoice& choice) {
    CExternalReferenceDialog d(choice);
    if (!m_dialogs.ExternalReference(d)) return false;
    choice = d.Result();
    return true;
}

int CDialogCommands::Clock() {
    CClockDialog d(m_instrument, {[this](RateRatio& r) { return RunDefaultClock(r); },
                                  [this](ReferenceChoice& c) { return RunExternalReference(c); }});
    if (!m_dialogs.Clock(d)) return 0;
    return ShowResult(CClockDialog::Apply(m_instrument, d.Take()));
}

int CDialogCommands::Target() {
    CTargetDialog::Setup setup;
    setup.recordRateBps = RecordRate();
    if (setup.recordRateBps == 0 && m_context.wait) {
        // Just after the switch to Record mode the input has not been measured yet.
        m_ui.SetWaitCursor(true);
        m_context.wait(1100);
        m_ui.SetWaitCursor(false);
        setup.recordRateBps = RecordRate();
    }
    setup.ignoreDvalidOffered = m_context.ignoreDvalidOffered && m_context.ignoreDvalidOffered();
    setup.freeSpace = [this](bool ram) -> uint64_t {
        if (ram) return m_context.ramBufferBytes ? m_context.ramBufferBytes() : 0;
        return m_instrument.DataDriveFreeSpace();
    };
    setup.setMedium = [this](bool ram) { m_instrument.SetRamSource(ram); };
    CTargetDialog d(m_instrument.Settings(), std::move(setup));
    if (!m_dialogs.Target(d)) {
        d.Cancel();
        return 0;
    }
    const int rc = d.Apply(m_instrument);
    return rc == kCaptureIsRunning ? rc : ShowResult(rc);
}

int CDialogCommands::Timer() {
    const bool record = m_instrument.IsRecordMode();
    if (!record && (!m_context.dataFile || m_context.dataFile().empty())) {
        m_ui.ShowMessage(MessageKind::Error, kSelectDataFile);
        return 0;
    }
    CTimerDialog start(Now());
    if (!m_dialogs.Timer(start)) return 0;
    CTimerWaitDialog wait(record, start.Start());
    if (!m_dialogs.TimerWait(wait)) return 0;
    // The start goes through the frame's own Play and Record commands, with all their checks.
    if (record && !m_instrument.IsRecording()) {
        m_instrument.PostToMainWindow(CommandMessage(kCmdRecord));
    } else if (!record && m_instrument.RunState() != RunState::Playing) {
        m_instrument.PostToMainWindow(CommandMessage(kCmdPlay));
    }
    return 0;
}

int CDialogCommands::StartStop() {
    CStartStopDialog d(m_instrument.Settings());
    if (!m_dialogs.StartStop(d)) return 0;
    return ShowResult(d.Apply(m_instrument));
}

int CDialogCommands::NonTsSync() {
    CNonTsSyncDialog d(m_instrument.Settings());
    if (!m_dialogs.NonTsSync(d)) return 0;
    return ShowResult(d.Apply(m_instrument));
}

int CDialogCommands::PcrInitialValue() {
    CPcrInitialDialog d(m_instrument.Settings());
    if (!m_dialogs.PcrInitial(d)) return 0;
    return ShowResult(d.Apply(m_instrument));
}

int CDialogCommands::PcrAccuracy() {
    if (m_instrument.IsRecordMode()) return 0;
    int pid = -1, pid2 = -1;
    if (m_context.stressPidAtCursor) m_context.stressPidAtCursor(pid, pid2);
    if (pid < 0) return 0;
    const InstrumentSettings& s = m_instrument.Settings();
    if (s.m_pcrStressOn && s.m_pcrStressPid != pid) {
        m_ui.ShowMessage(MessageKind::Error, kStressOnOtherPid);
        return 0;
    }
    CPcrInaccuracyDialog d(s, pid, pid2);
    const StressChoice choice = m_dialogs.PcrInaccuracy(d);
    if (choice == StressChoice::Cancel) return 0;
    const PcrStressSetting stress = choice == StressChoice::Apply ? d.Applied() : d.Undone();
    if (int rc = ShowResult(m_instrument.SetPcrStress(stress)); rc < 0) return rc;
    if (m_context.markStressPid) m_context.markStressPid(stress.on ? pid : -1, stress.on ? pid2 : -1);
    return 0;
}

int CDialogCommands::IsdbtInformation() {
    const orbitrax::analysis::IsdbtInfo* info = m_context.isdbtInfo ? m_context.isdbtInfo() : nullptr;
    if (info == nullptr) return 0;
    CIsdbtInfoDialog d(*info);
    m_dialogs.IsdbtInfo(d);
    return 0;
}

int CDialogCommands::RfParameter() {
    CRfParameterDialog d(m_instrument.Modulator());
    m_dialogs.RfParameter(d);  // OK has set the channel
    return 0;
}

int CDialogCommands::ModulatorChannel() {
    // In Record mode the SPI input leaves the modulator nothing to tune.
    if (m_instrument.IsRecordMode() && m_instrument.Settings().m_recordFromSpi) {
        m_ui.Beep(BeepKind::Error);
        return 0;
    }
    return RfParameter();
}

int CDialogCommands::RfClockSource() {
    CIsdbtClockSourceDialog d(m_instrument.Settings(),
                              [this](ReferenceChoice& c) { return RunExternalReference(c); });
    if (!m_dialogs.IsdbtClockSource(d)) return 0;
    return ShowResult(d.Apply(m_instrument));
}

I1394Link& CDialogCommands::Link() const {
    static NoLink none;
    return m_context.link1394 ? *m_context.link1394 : none;
}

IIsdbtCalibration& CDialogCommands::CalibrationCard() const {
    static NoCalibration none;
    return m_context.calibration ? *m_context.calibration : none;
}

int CDialogCommands::Calibration() {
    CCalibrationPasswordDialog password(m_context.calibrationPasswordHash);
    if (!m_dialogs.CalibrationPassword(password)) return 0;
    CCalibrationDialog d(CalibrationCard(), m_ui);
    d.Open([this] {
        if (m_instrument.RunState() == RunState::Playing)
            m_instrument.SendToMainWindow(CommandMessage(kCmdStop));
    });
    m_dialogs.Calibration(d);
    return 0;
}

int CDialogCommands::Other() {
    COthersDialog d(m_instrument, {[this] {
                                       CIsdbDialog isdb(m_instrument.Settings());
                                       if (m_dialogs.Isdb(isdb)) ShowResult(isdb.Apply(m_instrument));
                                   },
                                   [this](ts::StreamType standard) {
                                       CTdtTotDialog t(m_instrument, standard, Now());
                                       if (m_dialogs.TdtTot(t)) ShowResult(t.Apply(m_instrument));
                                   }});
    if (!m_dialogs.Others(d)) return 0;
    return ShowResult(d.Apply(m_instrument, m_context.reanalyse));
}

int CDialogCommands::Communication() {
    CCommunicationDialog d(m_instrument.RemoteSocket());
    if (!m_dialogs.Communication(d)) return 0;
    return d.Apply(m_instrument);
}

int CDialogCommands::Status() {
    BoardVersions v;
    if (m_context.boardVersions) v = m_context.boardVersions();
    v.option = m_instrument.OptionBoard();
    const CStatusDialog d(v);
    m_dialogs.Status(d);
    return 0;
}

bool CDialogCommands::HoldMonitor() {
    if (!m_instrument.IsRecordMode()) return true;
    if (m_instrument.IsRecording()) {
        m_ui.Beep(BeepKind::Error);
        return false;
    }
    m_instrument.Engine().StopInputMonitor();
    return true;
}

void CDialogCommands::ReleaseMonitor(bool held) {
    if (held && m_instrument.IsRecordMode()) m_instrument.Engine().StartInputMonitor();
}

int CDialogCommands::Ieee1394(Ieee1394Mode mode) {
    if (!HoldMonitor()) return 0;
    C1394ConnectDialog d(m_instrument.Ieee1394(), Link(), mode, m_instrument.IsRecordMode());
    m_dialogs.Ieee1394Connect(d);  // OK has stored and connected
    ReleaseMonitor(true);
    return 0;
}

int CDialogCommands::Probe() {
    if (!m_instrument.IsRecordMode()) return 0;
    if (!HoldMonitor()) return 0;
    m_ui.SetWaitCursor(true);
    C1394ProbeDialog d(m_instrument.Ieee1394(), Link());
    m_ui.SetWaitCursor(false);
    m_dialogs.Ieee1394Probe(d);
    ReleaseMonitor(true);
    return 0;
}

}  // namespace orbitrax::dialogs
