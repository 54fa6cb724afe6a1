/*
 * Runs a thread that moves bytes from the panel's port through the decoder to the key injector.
 * Start makes an event descriptor that the thread waits on together with the port; Stop sets it,
 * joins the thread and only then closes it. The loop ends on a wake-up, or with a trace when a
 * wait or a read fails.
 */
#include "dashlet/CPanelReader.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "dashlet/CDashletLog.h"
#include "dashlet/CFrontPanel.h"
#include "dashlet/DashletMessages.h"
#include "dashlet/DashletUserInterface.h"
#include "dashlet/KeyInjector.h"
#include "platform/SerialPort.h"
#include "platform/Trace.h"

namespace dashlet {

CPanelReader::CPanelReader(CFrontPanel& panel, KeyInjector& keys, DashletUserInterface& ui, CDashletLog& log)
    : m_panel(panel), m_keys(keys), m_ui(ui), m_log(log) {}

CPanelReader::~CPanelReader() {
    Stop();
}

int CPanelReader::Start() {
    // A thread that ended by itself stays joinable, so it counts as running until Stop joins it.
    if (IsRunning()) return 0;
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        // Saved first, since showing the box may overwrite errno.
        const int err = errno;
        m_ui.ShowMessage(BoxKind::Warning, kTtyErrorCaption, kEventFailed);
        return -err;
    }
    m_thread = std::thread([this] { Run(); });
    return 0;
}

void CPanelReader::Stop() {
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        if (write(m_wakeFd, &one, sizeof one) < 0) platform::Trace("reader wake-up not set: %d", errno);
    }
    if (m_thread.joinable()) m_thread.join();
    if (m_wakeFd >= 0) close(m_wakeFd);
    m_wakeFd = -1;
}

bool CPanelReader::ReadArrivedCodes() {
    uint8_t codes[CFrontPanel::kReadChunk];
    for (;;) {
        const long n = m_panel.ReadCodes(codes, sizeof codes);
        // Chunks are read until none is left: 0 ends the pass normally, a negative count means the
        // port failed.
        if (n <= 0) return n == 0;
        for (long i = 0; i < n; ++i) {
            if (const auto event = m_decoder.Decode(codes[i])) m_keys.Inject(*event);
        }
    }
}

void CPanelReader::Run() {
    if (!m_panel.IsConnected()) {
        m_log.Trace("The panel's port is not open: no keys are read.\n");
        return;
    }
    for (;;) {
        const int rc = m_panel.WaitForCodes(m_wakeFd);
        if (rc == platform::SerialPort::kWoken) return;
        if (rc < 0 || !ReadArrivedCodes()) break;
    }
    m_log.Trace("The panel's port failed: no more keys are read.\n");
}

}  // namespace dashlet
