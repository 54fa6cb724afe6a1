#pragma once
// The application object: the life of the orbitrax process. It holds the single-instance lock, reads
// and writes the registry values, owns the instrument, the main window's queue and its frame, starts the
// hardware and the front-panel link, restores and saves "ZarCurrent.set", and ends everything in order.
// A face (the Qt window or the headless log) supplies the user interface and runs the main loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "orbitrax/app/CFileListController.h"
#include "orbitrax/app/CFrameController.h"
#include "orbitrax/app/CFrontPanelLink.h"
#include "orbitrax/app/CHardwareAccess.h"
#include "orbitrax/app/CHardwareEvents.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/CKivaDoc.h"
#include "orbitrax/app/CMenuCommands.h"
#include "orbitrax/app/CModulatorController.h"
#include "orbitrax/app/CPlayController.h"
#include "orbitrax/app/CRecordController.h"
#include "orbitrax/app/CRegistrySettings.h"
#include "orbitrax/app/CRemoteController.h"
#include "platform/InstanceLock.h"
#include "platform/MessageQueue.h"

constexpr char kInstanceMutexName[] = "Velmora ZR5000/ZM5100, MainApp";
constexpr char kAlreadyRunning[] = "This program is already running.";
constexpr char kFrontPanelNoResponse[] = "Front Panel does not respond.";

// InitInstance results.
enum ApplicationResult : int {
    kAppOk = 0,
    kAppAlreadyRunning = -1,
    kAppLockFailed = -2,
    kAppHardwareFailed = -3,
};

struct CApplicationOptions {
    std::string configFolder;   // where the registry INI lives; empty: the default
    std::string runtimeFolder;  // instance lock and front-panel link; empty: the default
    std::string startFolder;    // where "ZarCurrent.set" is kept; empty: the current folder
    // The front-panel program is looked for at start-up (false: a PC without a panel goes on at once).
    bool frontPanel = true;
    int panelTries = 10;
    int panelIntervalMs = 1000;
    // How the start-up and the end wait (the front-panel search, the pause before the card closes).
    // Empty: a real sleep. Tests make the waits instant; the window face keeps its window served.
    std::function<void(int ms)> sleep;
    // System shutdown and reboot: run through /bin/sh; a non-zero exit is a failure.
    std::string shutdownCommand = "systemctl poweroff";
    std::string rebootCommand = "systemctl reboot";
    // The option port's start-up for boards 5 to 7 (0 or a negative code); empty: nothing to start.
    std::function<int(orbitrax::OptionBoard board)> optionPortStartup;
    // The modulator's folder from the command line: it overrides the registry's "ModulatorConfig" and is
    // kept there for the next start.
    std::string modulatorFolder;
    // Menu commands and messages the frame leaves to later parts (the Play command of auto play among them).
    std::function<intptr_t(const platform::Message&)> frameCommand;
    // Start-up overrides after the last state: a data file to open, the auto-play setting.
    std::string openDataFile;
    std::optional<bool> autoPlay;
    // The remote-control server: started after the last state (and the start-up overrides), before auto
    // play; restarted on a new port; the errors of remotely started runs go to it.
    std::function<int(CInstrument&, platform::MessageQueue& mainWindow)> startRemoteServer;
    std::function<void()> stopRemoteServer;
    std::function<void()> restartRemoteServer;
    std::function<void(const std::string&)> remoteError;
};

class CApplication {
public:
    CApplication(UserInterface& ui, CFrameFace& face, CHardwareAccess& hardware, CApplicationOptions options);
    ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // Start-up, on the thread that will run the main window's loop. kAppOk, or a failure whose message
    // has been shown; ExitInstance is due in either case.
    int InitInstance();
    // Runs the main window's loop until the window closes.
    int Run();
    // The end: shuts the instrument down if this process owns it, writes the registry. Once.
    void ExitInstance();

    CInstrument& Instrument() { return m_instrument; }
    platform::MessageQueue& MainWindow() { return m_window; }
    CFrameController& Frame() { return m_frame; }
    CPlayController& PlayControl() { return m_play; }
    CRecordController& RecordControl() { return m_record; }
    CFileListController& FileListControl() { return m_fileListRuns; }
    CMenuCommands& Menus() { return m_menus; }
    CFrameFace& Face() { return m_face; }
    CFrontPanelLink& FrontPanel() { return m_panel; }
    // The document, from the start-up on (null before).
    CKivaDoc* Document() { return m_document.get(); }
    const CRegistrySettings& RegistryValues() const { return m_registry; }
    CPrivateSetting& PrivateSetting() { return m_registry.m_private; }
    const std::string& StartFolder() const { return m_startFolder; }
    std::string CurrentStatePath() const;

    // Stops what runs, frees the buffers and closes the card. Once; later calls do nothing.
    void ShutdownInstrument();
    // "Shutdown" or "Reboot" chosen in the frame: the instrument first, then the system command.
    void ShutdownSystem(bool reboot);

private:
    int StartHardware();
    void FindFrontPanel();
    void SaveState();
    PlayFileFacts FileFacts() const;
    CRecordController::Hooks RecordHooks();
    void AutoPlay();
    void Sleep(int ms);
    std::string RegistryFolder() const;

    UserInterface& m_ui;
    CFrameFace& m_face;
    CHardwareAccess& m_hardware;
    CApplicationOptions m_options;

    platform::InstanceLock m_instanceMutex;
    CRegistrySettings m_registry;
    CInstrument m_instrument;
    platform::MessageQueue m_window;
    CFrontPanelLink m_panel;
    CFrameController m_frame;
    CPlayController m_play;
    CModulatorController m_modulatorEvents;
    CRecordController m_record;
    CFileListController m_fileListRuns;
    CMenuCommands m_menus;
    CHardwareEvents m_hardwareEvents;
    CRemoteController m_remote;
    std::unique_ptr<CKivaDoc> m_document;
    std::string m_startFolder;
    bool m_registryRead = false;
    bool m_started = false;  // start-up went through: the state is saved at close
    bool m_stateSaved = false;
    bool m_instrumentDown = false;
    bool m_exited = false;
};
