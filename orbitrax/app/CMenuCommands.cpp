/*
 * Turns command ids into actions on the instrument, the document and the dialogs. Handle takes
 * WM_COMMAND messages and passes the id to OnCommand, which tries the setting table, the dialog
 * table, the recent-file range and then a switch. Opening and saving go through CKivaDoc, whose
 * negative codes become error texts here. DocumentChanged works the other way and carries the
 * document's state to the face and the recent list. Document() may give null, which the handlers
 * check before using it.
 */
#include "orbitrax/app/CMenuCommands.h"

#include <numeric>

#include "orbitrax/app/C1394Commands.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/CKivaDoc.h"
#include "orbitrax/app/CommandTable.h"
#include "orbitrax/app/InstrumentPaths.h"
#include "orbitrax/app/PresetFile.h"
#include "orbitrax/app/ResultTexts.h"
#include "orbitrax/engine/WindowMessages.h"

using namespace orbitrax;

CMenuCommands::CMenuCommands(CInstrument& instrument, UserInterface& ui, CFrameFace& face,
                             platform::MessageQueue& window, Hooks hooks)
    : m_instrument(instrument), m_ui(ui), m_face(face), m_window(window), m_hooks(std::move(hooks)) {}

MenuBarModel CMenuCommands::Menu() const {
    return MainMenu(m_instrument.SystemMode(), m_instrument.OptionBoard());
}

// The context is built from the instrument on each call, so an item follows a mode change at its
// next query.
CommandUi CMenuCommands::Query(uintptr_t id) const {
    return UpdateCommand(id, MenuContextOf(m_instrument, m_face.ToolbarVisible()));
}

bool CMenuCommands::Handle(const platform::Message& message, intptr_t& result) {
    result = 0;
    if (message.msg != platform::WM_COMMAND) return false;
    return OnCommand(message.wParam);
}

// True means that the id is known, not that the command worked: a refused setting or a cancelled
// dialog returns true as well. The tables are asked first, so an id found in them does not reach
// the switch.
bool CMenuCommands::OnCommand(uintptr_t id) {
    if (const SettingCommand* row = FindSettingCommand(id)) {
        ApplySetting(row->apply);
        return true;
    }
    if (DialogCommandCaption(id)) {
        m_ui.Dialogs().OpenDialog(id);
        return true;
    }
    if (id >= kCmdRecentFile && id <= kRecentFileLast) {
        const size_t i = id - kCmdRecentFile;
        // A menu slot beyond the end of the list counts as handled and does nothing.
        if (i >= m_recent.Entries().size()) return true;
        // A copy, because DocumentChanged adds to m_recent, and a reference into the list might
        // not survive that.
        const std::string path = m_recent.Entries()[i];
        // A preset is loaded in any mode, while a data file is refused with a beep in Record mode.
        // The size test keeps the subtraction from wrapping on short names.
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
        case kCmdOpen:
            OnOpen();
            return true;
        case kCmdLoadPreset:
            OnLoadPreset({});
            return true;
        case kCmdSavePreset:
            OnSavePreset();
            return true;
        case kCmdSave:
            OnSave();
            return true;
        case kCmdRecordSave:
            OnRecordSave();
            return true;
        case kCmdToolbar:
            // ShowBars takes both states, so the status bar's present one is handed back
            // unchanged.
            m_face.ShowBars(!m_face.ToolbarVisible(), m_face.StatusBarVisible());
            return true;
        case kCmdPacket188:
            OnPacketSize(188);
            return true;
        case kCmdPacket204:
            OnPacketSize(204);
            return true;
        case kCmdPacket208:
            OnPacketSize(208);
            return true;
        case kCmdPacketNonTs:
            OnPacketSize(0);
            return true;
        case kCmd1394Connection:
            C1394Commands(m_instrument, m_ui).ToggleConnection();
            return true;
        case kCmdBusReset:
            C1394Commands(m_instrument, m_ui).BusReset();
            return true;
        case kCmdModulatorAsiByte:
            OnModulatorAsi(AsiFormat::Byte);
            return true;
        case kCmdModulatorAsiPacket:
            OnModulatorAsi(AsiFormat::Packet);
            return true;
        case kCmdPortAsi:
        case kCmdPort8Vsb:
        case kCmdPort16Vsb:
            On310mPort(id);
            return true;
        case kCmdDisplayOnly:
        case kCmdLocalLockout:
        case kCmdRemote:
        case kCmdModulatorLock:
            // Returning true keeps these ids from being reported as unknown.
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
    // -1 stands for no marked PID. Opening a data file leads here too once ApplyAnalysis has
    // switched the stress off, so a mark from the previous file goes away.
    const PcrStressSetting stress = m_instrument.Settings().PcrStress();
    m_face.MarkStressPid(stress.on ? stress.pid : -1);
}

void CMenuCommands::OpenDataFile(const std::string& path) {
    CKivaDoc* doc = Document();
    if (!doc) return;
    // Play stops before the document opens the file, because the analysis replaces the rate,
    // packet size and extent in the instrument.
    if (m_instrument.RunState() == RunState::Playing) m_instrument.StopPlay();
    const int rc = doc->OpenDataFile(path);
    if (rc < 0) {
        // A code without a text of its own falls back to kFileNotOpen. A file that is too small to
        // play also ends here, although it has been analysed and described.
        const char* text = EngineResultText(rc);
        ShowError(FileMessage(text ? text : kFileNotOpen, path));
    }
}

void CMenuCommands::OnOpen() {
    // Returns without a beep, unlike a data file picked from the recent list.
    if (m_instrument.IsRecordMode()) return;
    FileChoice choice{m_instrument.Settings().m_dataFolder, {}};
    if (m_ui.Dialogs().SelectDataFile(choice) != DialogResult::Ok) return;
    OpenDataFile(choice.path);
}

void CMenuCommands::OnLoadPreset(const std::string& given) {
    CKivaDoc* doc = Document();
    if (!doc) return;
    std::string path = given;
    // An empty path means that the user has still to choose; the recent list passes its entry and
    // skips the dialog.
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
    // SaveDocument also refuses an empty path or that of the opened data file, and the user sees
    // the same text for it.
    if (doc->SaveDocument(choice.path) < 0) ShowError(FileMessage("Cannot save the preset", choice.path));
}

void CMenuCommands::OnSave() {
    // Ctrl+S: the document's preset again; a preset never goes into a data file, so then it is a new one.
    CKivaDoc* doc = Document();
    if (!doc) return;
    // This refers to the document's own path, which SaveDocument assigns to itself on success;
    // std::string copes with that.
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
    // Only names the file, nothing is written here. As Record mode was checked above,
    // SetRecordFile makes it the current file at once.
    doc->SetRecordFile(choice.path);
}

// Changes the packet size and adapts the rate to it. The new rate is worked out and checked before
// SetPacketSize, since it needs the old size and a rate that does not fit must leave the
// instrument unchanged.
void CMenuCommands::OnPacketSize(int size) {
    const InstrumentSettings& s = m_instrument.Settings();
    const int filePacketSize = s.m_defaultPacketSize;
    if (filePacketSize == 0) return;  // a file without packets has no packet size to change
    CKivaDoc* doc = Document();
    const uint64_t fileSize = doc ? uint64_t(doc->FileSize()) : 0;
    const uint64_t header = doc ? uint64_t(doc->HeaderOffset()) : 0;
    // Non TS counts in bytes over the whole file, header included, and leaves the rate alone.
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
    // At a rate of 1000/1, going from 188 to 204 gives 204000/188, reduced to 51000/47. The
    // products are formed in 64 bits, as they can exceed 32.
    uint64_t den = uint64_t(s.m_rateDen) * uint64_t(s.m_packetSize);
    // A current size of 0 would make the denominator 0, so the file's default rate and packet size
    // take its place.
    if (s.m_packetSize == 0) {
        num = uint64_t(s.m_defaultRateNum) * uint64_t(size);
        den = uint64_t(s.m_defaultRateDen) * uint64_t(filePacketSize);
    }
    const uint64_t g = std::gcd(num, den);
    // Reduced before the range test, so a ratio is refused only if its lowest terms do not fit
    // into 32 bits.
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
    // Needed only when coming from Non TS; between packet sizes the positions already count
    // packets. The units are divided by the file's own packet size, not the new one: a body of
    // 1880000 bytes in 188-byte packets stays 10000 packets when 204 is chosen. Start and stop go
    // back to the whole file.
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
    // Tested ahead of the general case so that this refusal gets its own text instead of the
    // hardware error.
    if (rc == kNotAllowedIn310mPort) {
        ShowError(kExternalClockNotAllowed);
    } else if (rc < 0) {
        ShowError(kHardwareError);
    }
}
