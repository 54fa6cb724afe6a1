#include "dashlet/CDashletApp.h"

#include <cstring>

#include "dashlet/CDashletLog.h"
#include "dashlet/DashletMessages.h"
#include "dashlet/DashletUserInterface.h"

namespace dashlet {

namespace {

constexpr auto kLinkPoll = std::chrono::milliseconds(200);  // how soon the link listener sees a stop

// What another program may post to the window: the lamp message and the panel reset. The rest of the
// frame's messages (its close and menu commands, its timer) come from this program only.
bool AcceptedFromLink(const platform::LinkMessage& m) {
    return m.msg == WM_PANEL_LED || (m.msg == platform::WM_COMMAND && m.wParam == kCmdResetFrontPanel);
}

}  // namespace

CDashletApp::CDashletApp(DashletUserInterface& ui, KeyInjector& keys, CDashletLog& log,
                         DashletOptions options)
    : m_ui(ui),
      m_log(log),
      m_options(std::move(options)),
      m_panel(ui, log, m_options.timing),
      m_reader(m_panel, keys, ui, log),
      m_lamps([this](bool on, int lamp) { m_panel.FrontPanelLED(on, lamp); }, *this) {
    m_window.SetHandler([this](const platform::Message& m) { return WindowProc(m); });
}

CDashletApp::~CDashletApp() {
    ExitInstance();
}

int CDashletApp::InitInstance() {
    const int lock = m_lock.Acquire(kMutexName, m_options.runtimeFolder);
    if (lock == platform::InstanceLock::kAlreadyHeld) {
        m_ui.ShowMessage(BoxKind::Error, kProgram, kAlreadyExists);
        return kDashletAlreadyRunning;
    }
    if (lock != 0) {
        m_log.Line(std::string("cannot make the instance lock: ") + std::strerror(-lock));
        return kDashletStartFailed;
    }
    const int link = m_link.Open(kWindowTitle, m_options.runtimeFolder);
    if (link != 0) {
        m_log.Line(std::string("cannot open the window \"") + kWindowTitle + "\": " + std::strerror(-link));
        m_lock.Release();
        return kDashletStartFailed;
    }
    // Messages posted while the panel is being reset wait in the window's queue: every write to the
    // panel stays on this thread, so a lamp command never cuts into the configuration block.
    m_stopLink = false;
    m_linkThread = std::thread([this] { ListenToLink(); });

    const int open = m_panel.Open(m_options.device);
    if (open != 0) {
        m_log.Trace("The panel's port %s cannot be opened: %s\n", m_options.device.c_str(),
                    std::strerror(-open));
    } else {
        m_panel.PulseRts();
        m_panel.FrontPanelReset();
    }
    m_reader.Start();
    return kDashletRunning;
}

void CDashletApp::ExitInstance() {
    m_stopLink = true;
    if (m_linkThread.joinable()) m_linkThread.join();
    m_window.KillTimer(kBlinkTimerId);
    m_reader.Stop();
    m_panel.Close();
    m_link.Close();
    m_lock.Release();
}

void CDashletApp::ListenToLink() {
    while (!m_stopLink) {
        platform::LinkMessage m;
        const int rc = m_link.Receive(m, kLinkPoll);
        if (rc < 0) {
            m_log.Line(std::string("the window's link failed: ") + std::strerror(-rc));
            return;
        }
        if (rc == 1 && AcceptedFromLink(m)) {
            m_window.Post(m.msg, static_cast<uintptr_t>(m.wParam), static_cast<intptr_t>(m.lParam));
        }
    }
}

intptr_t CDashletApp::WindowProc(const platform::Message& message) {
    switch (message.msg) {
        case WM_PANEL_LED:
            return m_lamps.OnPanelLed(message.wParam, message.lParam);
        case platform::WM_TIMER:
            if (message.wParam == kBlinkTimerId) m_lamps.OnBlinkTimer();
            return 0;
        case platform::WM_CLOSE:
            m_window.Quit(0);
            return 0;
        case platform::WM_COMMAND:
            if (message.wParam == kCmdResetFrontPanel) m_panel.PulseRts();
            if (message.wParam == kCmdExit) m_window.Quit(0);
            if (message.wParam == kCmdAbout) m_ui.ShowAbout();
            return 0;
        default:
            return 0;
    }
}

void CDashletApp::Start(std::chrono::milliseconds interval) {
    m_window.SetTimer(kBlinkTimerId, interval);
}

void CDashletApp::Stop() {
    m_window.KillTimer(kBlinkTimerId);
}

}  // namespace dashlet
