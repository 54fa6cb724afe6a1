#include "orbitrax/app/CMenuCommands.h"

#include <chrono>
#include <numeric>

#include "orbitrax/app/C1394Commands.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/CKivaDoc.h"
#include "orbitrax/app/CommandTable.h"
#include "orbitrax/app/InstrumentPaths.h"
#include "orbitrax/app/PresetFile.h"
#include "orbitrax/app/ResultTexts.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/Trace.h"

using namespace orbitrax;

CMenuCommands::CMenuCommands(CInstrument& instrument, UserInterface& ui, CFrameFace& face,
                             platform::MessageQueue& window, Hooks hooks)
    : m_instrument(instrument), m_ui(ui), m_face(face), m_window(window), m_hooks(std::move(hooks)) {
    if (!m_hooks.now) m_hooks.now = [] { return std::time(nullptr); };
}

MenuBarModel CMenuCommands::Menu() const {
    return MainMenu(m_instrument.SystemMode(), m_instrument.OptionBoard());
}

CommandUi CMenuCommands::Query(uintptr_t id) const {
    return UpdateCommand(id, MenuContextOf(m_instrument, m_face.ToolbarVisible()));
}

bool CMenuCommands::Handle(const platform::Message& message, intptr_t& result) {
    result = 0;
    if (message.msg == platform::WM_TIMER && message.wParam == kRunTimer) {
        OnTimerTick();
        return true;
    }
    if (message.msg != platform::WM_COMMAND) return false;
    return OnCommand(message.wParam);
}

bool CMenuCommands::OnCommand(uintptr_t id) {
    if (const SettingCommand* row = FindSettingCommand(id)) {
        ApplySetting(row->apply);
        return true;
    }
    if (id >= kCmdRecentFile && id <= kRecentFileLast) {
        const size_t i = id - kCmdRecentFile;
        if (i >= m_recent.Entries().size()) return true;
        const std::string path = m_recent.Entries()[i];
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".set") == 0) {
            OnLoadPreset(path);
        } else if (!m_instrument.IsRecordMode()) {
            OpenDataFile(path);
        } else {
            m_ui.Beep(BeepKind::Error);
        }
        return true;
    }
    switch (id) {
        case kCmdOpen: OnOpen(); return true;
        case kCmdLoadPreset: OnLoadPreset({}); return true;
        case kCmdSavePreset: OnSavePreset(); return true;
        case kCmdSave: OnSave(); return true;
        case kCmdRecordSave: OnRecordSave(); return true;
        case kCmdToolbar: m_face.ShowBars(!m_face.ToolbarVisible(), m_face.StatusBarVisible()); return true;
        case kCmdPacket188: OnPacketSize(188); return true;
        case kCmdPacket204: OnPacketSize(204); return true;
        case kCmdPacket208: OnPacketSize(208); return true;
        case kCmdPacketNonTs: OnPacketSize(0); return true;
        case kCmdClock: OnClock(); return true;
        case kCmdSyncNonTs: OnNonTsSync(); return true;
        case kCmdPcrInitial: OnPcrInitial(); return true;
        case kCmdStartStop: OnStartStop(); return true;
        case kCmdTimer: OnTimer(); return true;
        case kCmdOther: OnOther(); return true;
        case kCmdTarget: OnTarget(); return true;
        case kCmdPcrAccuracy: OnPcrAccuracy(); return true;
        case kCmdIsdbtInformation:
            if (CKivaDoc* doc = Document()) m_ui.Dialogs().IsdbtInformation(doc->Isdbt());
            return true;
        case kCmdCommunication: OnCommunication(); return true;
        case kCmdStatus: m_ui.Dialogs().Status(m_instrument); return true;
        case kCmdPtoPConnect: m_ui.Dialogs().Ieee1394Node(m_instrument, Ieee1394Mode::PointToPoint); return true;
        case kCmdTunerConnect: m_ui.Dialogs().Ieee1394Node(m_instrument, Ieee1394Mode::Tuner); return true;
        case kCmdProbe: m_ui.Dialogs().Ieee1394Probe(m_instrument); return true;
        case kCmd1394Connection: C1394Commands(m_instrument, m_ui).ToggleConnection(); return true;
        case kCmdBusReset: C1394Commands(m_instrument, m_ui).BusReset(); return true;
        case kCmdRfParameter: m_ui.Dialogs().RfParameter(m_instrument); return true;
        case kCmdRfClockSource: m_ui.Dialogs().RfClockSource(m_instrument); return true;
        case kCmdCalibration: m_ui.Dialogs().Calibration(m_instrument); return true;
        case kCmdModulatorChannel:
            // In Record mode the SPI input leaves the modulator nothing to tune.
            if (m_instrument.IsRecordMode() && m_instrument.Settings().m_recordFromSpi) {
                m_ui.Beep(BeepKind::Error);
            } else {
                m_ui.Dialogs().RfParameter(m_instrument);
            }
            return true;
        case kCmdModulatorAsiByte: OnModulatorAsi(AsiFormat::Byte); return true;
        case kCmdModulatorAsiPacket: OnModulatorAsi(AsiFormat::Packet); return true;
        case kCmdPortAsi:
        case kCmdPort8Vsb:
        case kCmdPort16Vsb: On310mPort(id); return true;
        case kCmdDisplayOnly:
        case kCmdLocalLockout:
        case kCmdRemote:
        case kCmdModulatorLock:
            return true;  // buttons that only show a state
        default:
            return false;
    }
}

void CMenuCommands::ApplySetting(int (*apply)(CInstrument&)) {
    const int rc = apply(m_instrument);
    // The record side beeps for itself when a capture refuses the change; a code with a text is shown.
    if (rc < 0) {
        if (const char* text = EngineResultText(rc)) ShowError(text);
    }
}

void CMenuCommands::DocumentChanged() {
    CKivaDoc* doc = Document();
    if (!doc) return;
    if (!doc->DocumentPath().empty()) m_recent.Add(doc->DocumentPath());
    m_face.ShowDocument(*doc);
    const PcrStressSetting stress = m_instrument.Settings().PcrStress();
    m_face.MarkStressPid(stress.on ? stress.pid : -1);
}

void CMenuCommands::OpenDataFile(const std::string& path) {
    CKivaDoc* doc = Document();
    if (!doc) return;
    if (m_instrument.RunState() == RunState::Playing) m_instrument.StopPlay();
    const int rc = doc->OpenDataFile(path);
    if (rc < 0) {
        const char* text = EngineResultText(rc);
        ShowError(FileMessage(text ? text : kFileNotOpen, path));
    }
}

void CMenuCommands::OnOpen() {
    if (m_instrument.IsRecordMode()) return;
    FileChoice choice{m_instrument.Settings().m_dataFolder, {}};
    if (m_ui.Dialogs().SelectDataFile(choice) != DialogResult::Ok) return;
    OpenDataFile(choice.path);
}

void CMenuCommands::OnLoadPreset(const std::string& given) {
    CKivaDoc* doc = Document();
    if (!doc) return;
    std::string path = given;
    if (path.empty()) {
        FileChoice choice{m_instrument.Settings().m_presetFolder, {}};
        if (m_ui.Dialogs().OpenPresetFile(choice) != DialogResult::Ok) return;
        path = choice.path;
    }
    const int rc = doc->OpenDocument(path);
    if (rc < 0) ReportPresetLoadError(m_ui, rc, path);
}

void CMenuCommands::OnSavePreset() {
    CKivaDoc* doc = Document();
    if (!doc) return;
    FileChoice choice{m_instrument.Settings().m_presetFolder,
                      ProposePresetName(m_instrument.Settings().m_presetFolder, m_instrument.IsRecordMode(),
                                        doc->DataPath())};
    if (m_ui.Dialogs().SavePresetFile(choice) != DialogResult::Ok) return;
    if (doc->SaveDocument(choice.path) < 0) ShowError(FileMessage("Cannot save the preset", choice.path));
}

void CMenuCommands::OnSave() {
    // Ctrl+S: the document's preset again; a preset never goes into a data file, so then it is a new one.
    CKivaDoc* doc = Document();
    if (!doc) return;
    const std::string& path = doc->DocumentPath();
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".set") == 0) {
        if (doc->SaveDocument(path) < 0) ShowError(FileMessage("Cannot save the preset", path));
        return;
    }
    OnSavePreset();
}

void CMenuCommands::OnRecordSave() {
    CKivaDoc* doc = Document();
    if (!doc || !m_instrument.IsRecordMode()) return;
    FileChoice choice{m_instrument.Settings().m_dataFolder, m_instrument.CurrentFile()};
    if (m_ui.Dialogs().SaveRecordFile(choice) != DialogResult::Ok) return;
    doc->SetRecordFile(choice.path);
}

void CMenuCommands::OnPacketSize(int size) {
    const InstrumentSettings& s = m_instrument.Settings();
    const int filePacketSize = s.m_defaultPacketSize;
    if (filePacketSize == 0) return;  // a file without packets has no packet size to change
    CKivaDoc* doc = Document();
    const uint64_t fileSize = doc ? uint64_t(doc->FileSize()) : 0;
    const uint64_t header = doc ? uint64_t(doc->HeaderOffset()) : 0;
    if (size == 0) {
        if (m_instrument.SetPacketSize(0) < 0) return;
        const uint64_t last = fileSize > 0 ? fileSize - 1 : 0;
        m_instrument.SetPositionUnit(PositionUnit::Bytes);
        m_instrument.SetStartStopPositions(0, last);
        m_instrument.SetLastPos(last);
        return;
    }
    // The packet rate stays: the byte rate follows the packet size (from Non TS, the file's own rate).
    uint64_t num = uint64_t(s.m_rateNum) * uint64_t(size);
    uint64_t den = uint64_t(s.m_rateDen) * uint64_t(s.m_packetSize);
    if (s.m_packetSize == 0) {
        num = uint64_t(s.m_defaultRateNum) * uint64_t(size);
        den = uint64_t(s.m_defaultRateDen) * uint64_t(filePacketSize);
    }
    const uint64_t g = std::gcd(num, den);
    num /= g, den /= g;
    if (num > UINT32_MAX || den > UINT32_MAX) {
        ShowError(kCannotCalculateRate);
        return;
    }
    const int rc = m_instrument.SetPacketSize(size);
    if (rc < 0) {
        ShowError(EngineResultMessage(rc));
        return;
    }
    if (s.m_positionUnit == PositionUnit::Bytes) {
        const uint64_t body = fileSize > header ? fileSize - header : 0;
        const uint64_t units = body / uint64_t(filePacketSize);
        const uint64_t last = units > 0 ? units - 1 : 0;
        m_instrument.SetPositionUnit(PositionUnit::Packets);
        m_instrument.SetStartStopPositions(0, last);
        m_instrument.SetLastPos(last);
    }
    m_instrument.SetRate(uint32_t(num), uint32_t(den));
}

void CMenuCommands::OnClock() {
    const InstrumentSettings& s = m_instrument.Settings();
    ClockDialogValues v{s.m_rateNum, s.m_rateDen, s.m_clockSource, s.m_esRateFixed,
                        s.m_extRefSelect, s.m_extRefNum, s.m_extRefDen};
    if (m_ui.Dialogs().Clock(m_instrument, v) != DialogResult::Ok) return;
    int rc = m_instrument.SetRate(v.rateNum, v.rateDen);
    if (rc < 0) ShowError(kCannotCalculateRate);
    m_instrument.SetExternalReference(v.extRef, v.extRefNum, v.extRefDen);
    rc = m_instrument.SetClockSource(v.clockSource);
    if (rc < 0) ShowError(EngineResultMessage(rc));
    m_instrument.SetEsRateFixed(v.esRateFixed);
}

void CMenuCommands::OnNonTsSync() {
    const InstrumentSettings& s = m_instrument.Settings();
    NonTsSyncValues v{s.m_psyncOn, s.m_psyncInterval, s.m_dvalidOn, s.m_dvalidWidth};
    if (m_ui.Dialogs().NonTsSync(m_instrument, v) != DialogResult::Ok) return;
    // P-sync first: D-valid needs it, and the width may not pass the interval.
    m_instrument.SetPsyncOn(v.psyncOn);
    m_instrument.SetPsyncInterval(v.psyncInterval);
    m_instrument.SetDvalidOn(v.dvalidOn);
    m_instrument.SetDvalidWidth(v.dvalidWidth);
    m_instrument.SetSync(PlaySync::NonTs);
}

void CMenuCommands::OnPcrInitial() {
    PcrInitialValues v{m_instrument.Settings().m_pcrBase, m_instrument.Settings().m_pcrExt};
    if (m_ui.Dialogs().PcrInitialValue(m_instrument, v) != DialogResult::Ok) return;
    m_instrument.SetPcrInitial(v.base, v.ext);
}

void CMenuCommands::OnStartStop() {
    const InstrumentSettings& s = m_instrument.Settings();
    StartStopValues v{s.m_startPos, s.m_stopPos, s.m_positionFormat, m_instrument.RamReload()};
    if (m_ui.Dialogs().StartStop(m_instrument, v) != DialogResult::Ok) return;
    m_instrument.SetStartStopPositions(v.start, v.stop);
    m_instrument.SetPositionFormat(v.format);
    m_instrument.SetRamReload(v.ramReload);
}

void CMenuCommands::OnTimer() {
    if (!m_instrument.IsRecordMode() && m_instrument.CurrentFile().empty()) {
        ShowError(kSelectDataFile);
        return;
    }
    TimerValues v{m_hooks.now()};
    if (m_ui.Dialogs().Timer(m_instrument, v) != DialogResult::Ok) return;
    m_timerAt = v.startAt;
    m_window.SetTimer(kRunTimer, std::chrono::milliseconds(1000));
}

void CMenuCommands::OnTimerTick() {
    if (m_timerAt == 0 || m_hooks.now() < m_timerAt) return;
    m_window.KillTimer(kRunTimer);
    m_timerAt = 0;
    if (m_instrument.IsRecordMode()) {
        if (!m_instrument.IsRecording()) m_window.Post(CommandMessage(kCmdRecord));
    } else if (m_instrument.RunState() != RunState::Playing) {
        m_window.Post(CommandMessage(kCmdPlay));
    }
}

void CMenuCommands::OnOther() {
    const InstrumentSettings& s = m_instrument.Settings();
    OthersValues v{s.m_standard, s.m_numeric, s.m_externalStartStop, s.m_spiOutput};
    if (m_ui.Dialogs().Others(m_instrument, v) != DialogResult::Ok) return;
    const bool reanalyse = v.standard != s.m_standard || v.numeric != s.m_numeric;
    m_instrument.SetStandard(v.standard);
    m_instrument.SetNumeric(v.numeric);
    m_instrument.SetExternalStartStop(v.externalStartStop);
    m_instrument.SetSpiOutput(v.spiOutput);
    if (m_instrument.IsRecordMode()) {
        m_instrument.SetRecordStreamType(v.standard);
    } else if (reanalyse) {
        // The tree is described with the new standard and number format.
        if (CKivaDoc* doc = Document(); doc && !doc->DataPath().empty()) OpenDataFile(doc->DataPath());
    }
}

void CMenuCommands::OnTarget() {
    if (!m_instrument.IsRecordMode()) return;
    const InstrumentSettings& s = m_instrument.Settings();
    TargetValues v{s.m_recordSizeMB, s.m_triggerPercent, s.m_ramSource, s.m_ignoreDvalid,
                   s.m_targetBySize, s.m_unlimited, s.m_recordSeconds};
    if (m_ui.Dialogs().Target(m_instrument, v) != DialogResult::Ok) return;
    if (m_instrument.IsRecording()) {
        ShowError(kNotChangeableInRecording);
        return;
    }
    m_instrument.SetRecordSizeMB(v.sizeMB);
    m_instrument.SetTriggerPercent(v.triggerPercent);
    m_instrument.SetRamSource(v.ram);
    m_instrument.SetIgnoreDvalid(v.ignoreDvalid);
    m_instrument.SetTargetBySize(v.bySize);
    m_instrument.SetUnlimited(v.unlimited);
    m_instrument.SetRecordSeconds(v.seconds);
}

void CMenuCommands::OnPcrAccuracy() {
    if (m_instrument.IsRecordMode() || m_chosenPid < 0) return;
    PcrStressSetting stress = m_instrument.Settings().PcrStress();
    if (stress.on && stress.pid != m_chosenPid) {
        ShowError(kStressAlreadyApplied);
        return;
    }
    stress.pid = m_chosenPid;
    stress.pid2 = m_chosenPid2;
    if (m_ui.Dialogs().PcrInaccuracy(m_instrument, stress) != DialogResult::Ok) return;
    const int rc = m_instrument.SetPcrStress(stress);
    if (rc < 0) {
        ShowError(EngineResultMessage(rc));
        return;
    }
    m_face.MarkStressPid(stress.on ? stress.pid : -1);
}

void CMenuCommands::OnModulatorAsi(AsiFormat format) {
    if (m_instrument.Modulator().SetAsiFormat(format) < 0) ShowError(kHardwareError);
}

void CMenuCommands::On310mPort(uintptr_t id) {
    CSmpte310mPort& port = m_instrument.Smpte310m();
    int rc = 0;
    if (id == kCmdPortAsi) {
        rc = port.SetPort310m(false);
    } else {
        // The port first: a refused switch leaves the VSB mode as it was.
        rc = port.SetPort310m(true);
        if (rc >= 0) rc = port.SetVsb16(id == kCmdPort16Vsb);
    }
    if (rc == kNotAllowedIn310mPort) {
        ShowError(kExternalClockNotAllowed);
    } else if (rc < 0) {
        ShowError(kHardwareError);
    }
}

void CMenuCommands::OnCommunication() {
    const RemoteSocketSettings& socket = m_instrument.RemoteSocket();
    CommunicationValues v{socket.port, socket.txTerm, socket.rxTerm};
    if (m_ui.Dialogs().Communication(m_instrument, v) != DialogResult::Ok) return;
    m_instrument.SetRemoteSocket({v.port, v.txTerm, v.rxTerm});
    // The remote-control subsystem listens on the stored port from now on.
    m_window.Post(RemoteNotifyMessage{RemoteNotify::Restart, 0}.ToMessage());
}
