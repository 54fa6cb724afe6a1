#include "orbitrax/app/CApplication.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "orbitrax/app/PresetFile.h"
#include "orbitrax/app/ResultTexts.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/Registry.h"
#include "platform/Trace.h"
#include "platform/Uptime.h"

namespace {

struct HardwareMessage {
    int code;
    const char* text;
};
constexpr HardwareMessage kOpenCardMessages[] = {
    {-1, "Hardware Driver not installed."},         {-2, "Hardware Driver version is unmatch."},
    {-3, "Main IO board is not installed."},        {-4, "More than one Main-IO board are installed."},
    {-5, "Registering Interrupt Handler is fail."},
};

struct OptionMessage {
    orbitrax::OptionBoard board;
    const char* text;
};
constexpr OptionMessage kOptionPortMessages[] = {
    {orbitrax::OptionBoard::Ieee1394, "Not initialize 1394 port"},
    {orbitrax::OptionBoard::IsdbtModulator, "Not initialize ISDB-T modulator\n(U600.bit, U700.bit)"},
    {orbitrax::OptionBoard::Smpte310m, "Not initialize SMPTE310M port"},
};

std::string CurrentFolder() {
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size())) return buffer.data();
    // A failed getcwd leaves a relative path, which still means the current folder as long as the
    // process does not change it.
    return ".";
}

// 0 when the command ran and exited with 0; otherwise the text for the user is set.
int RunSystemCommand(const std::string& command, std::string& failure) {
    pid_t pid = fork();
    if (pid < 0) {
        failure = std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            failure = std::strerror(errno);
            return -1;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
    char text[256];
    if (WIFEXITED(status)) {
        std::snprintf(text, sizeof text, "\"%s\" failed with exit status %d.", command.c_str(),
                      WEXITSTATUS(status));
    } else {
        std::snprintf(text, sizeof text, "\"%s\" ended abnormally.", command.c_str());
    }
    failure = text;
    return -1;
}

}  // namespace

CApplication::CApplication(UserInterface& ui, CFrameFace& face, CHardwareAccess& hardware,
                           CApplicationOptions options)
    : m_ui(ui),
      m_face(face),
      m_hardware(hardware),
      m_options(std::move(options)),
      m_frame(m_instrument, ui, face, m_window, &m_panel),
      m_play(m_instrument, ui, face, m_window, m_frame,
             CPlayController::Hooks{[this] { return FileFacts(); }, [] { return platform::UptimeSeconds(); },
                                    [this](const std::string& text) {
                                        if (m_options.remoteError) m_options.remoteError(text);
                                    }}),
      m_modulatorEvents(m_instrument, ui,
                        CModulatorController::Hooks{
                            [this] { m_play.StopPlayback(); }, [this] { return m_play.RemoteRun(); }, {}}),
      m_record(m_instrument, ui, face, m_window, m_frame, RecordHooks()),
      m_fileListRuns(m_instrument, CFileListController::Hooks{[this](const std::string& text) {
                                                                  if (m_options.remoteError)
                                                                      m_options.remoteError(text);
                                                              },
                                                              [this] { m_play.StopPlayback(); }}),
      m_menus(m_instrument, ui, face, m_window, CMenuCommands::Hooks{[this] { return m_document.get(); }}),
      m_hardwareEvents(m_instrument, ui, face, m_window, m_play),
      m_remote(m_instrument, ui, face,
               CRemoteController::Hooks{[this] { return m_document.get(); },
                                        [this] {
                                            if (m_options.restartRemoteServer)
                                                m_options.restartRemoteServer();
                                        }}) {
    m_frame.SetHooks(CFrameController::Hooks{
        [this] {
            m_registry.m_private.m_toolbarVisible = m_frame.ToolbarVisibleAtClose() ? 1 : 0;
            m_registry.m_private.m_statusBarVisible = m_frame.StatusBarVisibleAtClose() ? 1 : 0;
            if (m_started) SaveState();
        },
        [this](bool reboot) { ShutdownSystem(reboot); },
        [this](const platform::Message& m) -> intptr_t {
            intptr_t result = 0;
            if (m_fileListRuns.Handle(m, result)) return result;
            if (m_record.Handle(m, result)) return result;
            if (m_play.Handle(m, result)) return result;
            if (m_menus.Handle(m, result)) return result;
            if (m_hardwareEvents.Handle(m, result)) return result;
            if (m_remote.Handle(m, result)) return result;
            if (m.msg == platform::WM_COMMAND && m.wParam == orbitrax::kCmdPlayMode &&
                !m_instrument.IsRecordMode() && m_document && !m_document->DataPath().empty()) {
                // Already in Play mode (a preset load asks for it): the data file it names is opened again;
                // one that cannot be opened is passed over in silence. The switch from Record mode is the
                // mode switch's own.
                if (m_instrument.RunState() == RunState::Playing) m_play.StopPlayback();
                m_document->OpenDataFile(m_document->DataPath());
                return 0;
            }
            return m_options.frameCommand ? m_options.frameCommand(m) : 0;
        },
        [this](orbitrax::EngineEventMessage event) {
            if (m_modulatorEvents.Handle(event)) return;
            if (m_hardwareEvents.OnEngineEvent(event)) return;
            if (m_instrument.IsFileListMode()) {
                // The file-list record's reports are its own; a file-list play is a playback.
                if (!m_fileListRuns.OnEngineEvent(event)) m_play.OnEngineEvent(event);
                return;
            }
            if (m_instrument.IsRecordMode()) return m_record.OnEngineEvent(event);
            m_play.OnEngineEvent(event);
        },
    });
    m_frame.Attach();
}

CApplication::~CApplication() {
    ExitInstance();
}

std::string CApplication::RegistryFolder() const {
    return m_options.configFolder;
}

std::string CApplication::CurrentStatePath() const {
    return m_startFolder + "/" + kLastStateFileName;
}

void CApplication::Sleep(int ms) {
    if (m_options.sleep) {
        m_options.sleep(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

int CApplication::InitInstance() {
    m_window.Attach();
    int rc = m_instanceMutex.Acquire(kInstanceMutexName, m_options.runtimeFolder);
    if (rc == platform::InstanceLock::kAlreadyHeld) {
        m_ui.ShowMessage(MessageKind::Warning, kAlreadyRunning);
        return kAppAlreadyRunning;
    }
    if (rc != 0) {
        // Without the lock a second copy could open the card beside us: refuse to start.
        m_ui.ShowMessage(MessageKind::Error,
                         FileMessage(std::strerror(-rc), platform::InstanceLock::LockFilePath(
                                                             kInstanceMutexName, m_options.runtimeFolder)));
        return kAppLockFailed;
    }

    platform::Registry registry(kRegistryCompany, kRegistryProgram, RegistryFolder());
    m_registry.Read(registry);
    m_registryRead = true;
    m_menus.RecentFiles().Read(registry);
    m_instrument.SetRemoteSocket({m_registry.m_socketPort, m_registry.m_txTerm, m_registry.m_rxTerm});
    if (!m_options.modulatorFolder.empty()) m_registry.m_modulatorFolder = m_options.modulatorFolder;
    m_hardware.SetOptionCardSettings(
        {m_registry.m_modulatorFolder, static_cast<uint32_t>(m_registry.m_ieee1394VendorId)});

    m_instrument.SetUserInterface(&m_ui);
    m_instrument.SetMainWindow(&m_window);
    m_startFolder = m_options.startFolder.empty() ? CurrentFolder() : m_options.startFolder;
    m_document = std::make_unique<CKivaDoc>(m_instrument, m_startFolder);
    m_document->SetViewsChanged([this] { m_menus.DocumentChanged(); });
    m_face.ShowBars(m_registry.m_private.m_toolbarVisible != 0, m_registry.m_private.m_statusBarVisible != 0);
    m_face.ShowModeMenu(SystemMode::Play);

    if (StartHardware() != 0) return kAppHardwareFailed;

    m_face.ShowOptionBar(m_instrument.OptionBoard());

    const std::string state = CurrentStatePath();
    if (access(state.c_str(), F_OK) == 0) {
        const int load = m_document->OpenDocument(state);
        if (load < 0) ReportPresetLoadError(m_ui, load, state);
    }
    m_started = true;
    if (!m_options.openDataFile.empty()) {
        const int rc = m_document->OpenDataFile(m_options.openDataFile);
        if (rc < 0) {
            const char* text = EngineResultText(rc);
            m_ui.ShowMessage(MessageKind::Error,
                             FileMessage(text ? text : "File not open", m_options.openDataFile));
        }
    }
    if (m_options.autoPlay) m_instrument.SetAutoPlay(*m_options.autoPlay);

    if (m_window.IsStopped()) {
        // The window was closed (a termination signal, or the user) while the start-up waited or showed a
        // box: the state it restored is saved, as a close after the start-up would have saved it.
        if (!m_stateSaved) SaveState();
        return kAppOk;
    }
    if (m_options.startRemoteServer) m_options.startRemoteServer(m_instrument, m_window);
    AutoPlay();
    return kAppOk;
}

void CApplication::SaveState() {
    m_stateSaved = true;
    if (m_document && m_document->CloseDocument() != 0)
        m_ui.ShowMessage(MessageKind::Error,
                         FileMessage("Cannot save the current state", CurrentStatePath()));
}

int CApplication::StartHardware() {
    const int code = m_hardware.OpenCard();
    if (code < 0) {
        const char* text = nullptr;
        for (const auto& m : kOpenCardMessages) {
            if (m.code == code) text = m.text;
        }
        char generic[64];
        if (!text) {
            std::snprintf(generic, sizeof generic, "Hardware Initialize Error: %d", code);
            text = generic;
        }
        m_ui.ShowMessage(MessageKind::Error, text);
        return code;
    }

    m_instrument.SetEngine(m_hardware.EngineFor(m_instrument));
    m_instrument.SetOptionBoard(m_hardware.OptionBoard());
    const orbitrax::OptionBoard board = m_instrument.OptionBoard();
    for (const auto& m : kOptionPortMessages) {
        if (m.board != board) continue;
        const int rc = m_options.optionPortStartup ? m_options.optionPortStartup(board)
                                                   : m_hardware.StartOptionPort(m_instrument);
        if (rc < 0) {
            m_ui.ShowMessage(MessageKind::Error, m.text);
            return rc;
        }
    }

    FindFrontPanel();

    int rc = m_hardware.ApplyClockSource(orbitrax::ClockSource::Internal);
    if (rc < 0) platform::Trace("clock source 0 not applied: %d", rc);
    rc = m_hardware.StartEventMonitor(m_window);
    if (rc < 0) platform::Trace("hardware event monitor not started: %d", rc);
    return 0;
}

void CApplication::FindFrontPanel() {
    if (!m_options.frontPanel) {
        platform::Trace("front-panel search off");
        return;
    }
    CFrontPanelLink::Search search;
    search.tries = m_options.panelTries;
    search.intervalMs = m_options.panelIntervalMs;
    search.folder = m_options.runtimeFolder;
    search.sleep = [this](int ms) { Sleep(ms); };
    // A window closed meanwhile (the face keeps serving it while the search waits) ends the search.
    search.giveUp = [this] { return m_window.IsStopped(); };
    if (m_panel.Find(search)) {
        m_panel.PostLamp(orbitrax::Lamp::Play, orbitrax::LampState::Dark);
        m_panel.PostLamp(orbitrax::Lamp::Record, orbitrax::LampState::Dark);
    } else if (!m_window.IsStopped()) {
        m_ui.ShowMessage(MessageKind::Error, kFrontPanelNoResponse);
    }
}

void CApplication::AutoPlay() {
    if (m_instrument.IsRecordMode() || !m_instrument.Settings().m_autoPlay) return;
    const uint64_t up = platform::UptimeSeconds();
    if (up <= 100) {
        // The count-down runs in the main loop; it posts the Play command itself when it ends.
        m_frame.StartAutoPlay(static_cast<int>(100 - up));
        return;
    }
    m_window.Post(orbitrax::CommandMessage(orbitrax::kCmdPlay));
}

CRecordController::Hooks CApplication::RecordHooks() {
    CRecordController::Hooks hooks;
    hooks.uptimeSeconds = [] { return platform::UptimeSeconds(); };
    hooks.stopPlayback = [this] { m_play.StopPlayback(); };
    hooks.reopenDataFile = [this] {
        if (m_document && !m_document->DataPath().empty()) m_document->OpenDataFile(m_document->DataPath());
    };
    hooks.remoteError = [this](const std::string& text) {
        if (m_options.remoteError) m_options.remoteError(text);
    };
    m_instrument.RecordRun().SetRecordFileSources(
        [this] { return m_document ? m_document->NextRecordFileName() : std::string(); },
        [this] { return m_document ? m_document->RecordPath() : std::string(); });
    return hooks;
}

// Takes a fresh copy of the document's facts at each call, so a newly opened file shows up without
// notice to the play controller. Before there is a document, the result holds just its defaults.
PlayFileFacts CApplication::FileFacts() const {
    PlayFileFacts f;
    if (!m_document) return f;
    f.fileSize = m_document->FileSize();
    f.headerOffset = m_document->HeaderOffset();
    f.filePacketSize = m_document->PacketSize();
    f.isdbtFrameLength = m_document->Isdbt().frameLength;
    f.isdbTsb = m_document->Isdbt().tmccIdentifier == 3;
    const auto& table = m_document->PcrPids();
    for (const auto& e : table.entries) {
        orbitrax::PlayPcrPid p;
        p.firstIndex = e.firstIndex;
        // A negative first value becomes 0; cast directly, -1 would turn into the largest 64-bit
        // number.
        p.firstValue = e.firstValue < 0 ? 0 : static_cast<uint64_t>(e.firstValue);
        f.pcrPids.push_back(p);
    }
    f.entryOfPid = table.entryOfPid;
    return f;
}

int CApplication::Run() {
    return m_window.Run();
}

void CApplication::ShutdownInstrument() {
    if (m_instrumentDown) return;
    m_instrumentDown = true;
    m_instrument.StopFileListRecord();
    if (m_instrument.RunState() == RunState::Playing) {
        m_instrument.StopPlay();
        m_hardware.StopPlay();
        m_frame.SetLamp(orbitrax::Lamp::Play, orbitrax::LampState::Dark);
    }
    if (m_instrument.IsRecordMode()) {
        if (m_instrument.IsRecording()) {
            m_hardware.StopCapture();
            m_frame.SetLamp(orbitrax::Lamp::Record, orbitrax::LampState::Dark);
        }
        m_instrument.Engine().StopInputMonitor();
    }
    Sleep(100);
    m_hardware.FreeWorkBuffers();
    m_instrument.Engine().FreeRamBuffer();
    m_hardware.CloseCard();
    m_instrument.SetEngine(nullptr);
}

// If the command fails, the message is shown and no close is posted, so the program keeps running
// with the instrument already shut down.
void CApplication::ShutdownSystem(bool reboot) {
    ShutdownInstrument();
    std::string failure;
    if (RunSystemCommand(reboot ? m_options.rebootCommand : m_options.shutdownCommand, failure) != 0) {
        m_ui.ShowMessage(MessageKind::Error, failure);
        return;
    }
    // The system is on its way down: end as at any exit, so the state is saved.
    m_window.Post(platform::WM_CLOSE);
}

void CApplication::ExitInstance() {
    if (m_exited) return;
    m_exited = true;
    if (m_instanceMutex.IsHeld()) {
        ShutdownInstrument();
        if (m_options.stopRemoteServer) m_options.stopRemoteServer();
        m_instanceMutex.Release();
    }
    // Only values that were read are written back: a copy that stopped before reading them would
    // otherwise put its defaults over the running copy's settings.
    if (!m_registryRead) return;
    const RemoteSocketSettings& socket = m_instrument.RemoteSocket();
    m_registry.m_socketPort = socket.port;
    m_registry.m_txTerm = socket.txTerm;
    m_registry.m_rxTerm = socket.rxTerm;
    platform::Registry registry(kRegistryCompany, kRegistryProgram, RegistryFolder());
    m_menus.RecentFiles().Write(registry);
    const int rc = m_registry.Write(registry);
    if (rc != 0) platform::Trace("registry not written (%d): %s", rc, registry.FilePath().c_str());
}
