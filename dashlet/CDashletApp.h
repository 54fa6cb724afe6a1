#pragma once
// The front-panel program's life: the single-instance rule, the frame's window (the local link the
// instrument finds by the title "Untitled - Dashlet"), the panel's port with its reset, the reader thread,
// the lamp messages and the orderly end. Toolkit-free: a face shows the boxes and, with a screen, the tray
// icon whose commands come back here as window messages.
//
// Start-up never fails because of the panel: a port that cannot be opened or a panel that fails its reset
// is only traced, the reader is started all the same and lamp commands are still attempted.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "dashlet/CFrontPanel.h"
#include "dashlet/CLampControl.h"
#include "dashlet/CPanelReader.h"
#include "platform/InstanceLock.h"
#include "platform/LocalLink.h"
#include "platform/MessageQueue.h"

namespace dashlet {

class CDashletLog;
class DashletUserInterface;
class KeyInjector;

struct DashletOptions {
    std::string device;         // the panel's serial port
    std::string runtimeFolder;  // instance lock and local link; empty: the default
    PanelTiming timing;
};

enum DashletStart : int {
    kDashletRunning = 0,
    kDashletAlreadyRunning = 1,  // "Program already exists." was shown
    kDashletStartFailed = 2,     // the window (local link) or the instance lock could not be made (logged)
};

class CDashletApp : private CLampControl::BlinkTimer {
public:
    // The calling thread becomes the frame's thread (the owner of MainWindow()).
    CDashletApp(DashletUserInterface& ui, KeyInjector& keys, CDashletLog& log, DashletOptions options);
    ~CDashletApp() override;

    int InitInstance();
    int Run() { return m_window.Run(); }  // the frame's message loop, until Exit
    void ExitInstance();                  // reader stopped, port closed, lock released; idempotent

    platform::MessageQueue& MainWindow() { return m_window; }
    CFrontPanel& Panel() { return m_panel; }
    const CLampControl& Lamps() const { return m_lamps; }

private:
    intptr_t WindowProc(const platform::Message& message);
    void ListenToLink();
    // BlinkTimer
    void Start(std::chrono::milliseconds interval) override;
    void Stop() override;

    DashletUserInterface& m_ui;
    CDashletLog& m_log;
    DashletOptions m_options;
    platform::MessageQueue m_window;
    platform::InstanceLock m_lock;
    platform::LocalLinkReceiver m_link;
    std::thread m_linkThread;
    std::atomic<bool> m_stopLink{false};
    CFrontPanel m_panel;
    CPanelReader m_reader;
    CLampControl m_lamps;
};

}  // namespace dashlet
