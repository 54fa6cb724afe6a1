/*
 * Drives the front panel over a serial port: it resets and configures the panel, switches lamps
 * and reads codes. Outgoing bytes pass through WritePort and incoming ones through ReadCodes,
 * which WaitingRead also uses after a wait limited by answerWait. Failed waits, reads and writes
 * are shown through ReportCommError and also returned to the caller. The port has to be open
 * first; otherwise the transfers fail without a message box.
 */
#include "dashlet/CFrontPanel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "dashlet/CDashletLog.h"
#include "dashlet/DashletMessages.h"
#include "dashlet/DashletUserInterface.h"
#include "platform/Trace.h"

namespace dashlet {

CFrontPanel::CFrontPanel(DashletUserInterface& ui, CDashletLog& log, PanelTiming timing)
    : m_ui(ui), m_log(log), m_timing(timing) {}

int CFrontPanel::Open(const std::string& device) {
    // The port record: 38400 baud, 8 data bits, no parity, one stop bit, no handshake (DTR and RTS on).
    const platform::SerialSettings record;
    const int rc = m_port.Open(device, record);
    if (rc != 0) return rc;
    m_connected = true;
    return 0;
}

void CFrontPanel::Close() {
    m_connected = false;
    m_port.Close();
}

// Drops RTS, raises it for one rtsStep, then drops it again and waits a second rtsStep. After a
// failure the remaining line changes are skipped, but both waits still take place.
void CFrontPanel::PulseRts() {
    int rc = m_port.SetRts(false);
    if (rc == 0) rc = m_port.SetRts(true);
    std::this_thread::sleep_for(m_timing.rtsStep);
    if (rc == 0) rc = m_port.SetRts(false);
    std::this_thread::sleep_for(m_timing.rtsStep);
    if (rc != 0) platform::Trace("RTS pulse on %s not made: %s", m_port.Device().c_str(), std::strerror(-rc));
}

void CFrontPanel::ReportCommError(const char* caption, unsigned flags) {
    // With the boxes switched off the error is not shown, but callers still return their failure
    // result.
    if (!m_showErrors) return;
    char text[32];
    std::snprintf(text, sizeof text, kCommErrorFormat, flags);
    m_ui.ShowMessage(BoxKind::Warning, caption, text);
}

// Returns the number of bytes sent, which may be less than size after a timeout, or a negative
// error. Callers must therefore compare the result with the size they asked for.
long CFrontPanel::WritePort(const uint8_t* data, size_t size) {
    if (!m_port.IsOpen()) return -EBADF;
    const long n = m_port.Write(data, size, m_timing.writeTimeout);
    if (n < 0) {
        ReportCommError(kWaitErrorCaption, m_port.TakeLineErrors() | platform::kSerialIoError);
        return n;
    }
    if (static_cast<size_t>(n) < size) {
        platform::Trace("\nProbable Write Timeout: Total of %ld bytes sent", n);
    } else {
        platform::Trace("\n%ld bytes written", n);
    }
    return n;
}

// False covers a closed port, a timeout and a read error alike; a timeout shows no box.
bool CFrontPanel::WaitingRead(uint8_t& byte) {
    if (!m_port.IsOpen()) return false;
    const int rc = m_port.WaitReadable(m_timing.answerWait);
    if (rc == 0) return false;  // the panel did not answer in time
    if (rc < 0) {
        ReportCommError(kWaitErrorCaption, m_port.TakeLineErrors() | platform::kSerialIoError);
        return false;
    }
    return ReadCodes(&byte, 1) == 1;
}

bool CFrontPanel::FrontPanelReset() {
    uint8_t byte = 0;
    // The result is ignored because silence is normal here. Left unread, such a byte would be
    // taken for the first echo and fail the test.
    WaitingRead(byte);  // a byte the panel may have sent after the reset pulse is not an answer

    m_log.Progress("echo test:\n");
    // Each probe must come back unchanged before the next is sent, so the configuration block goes
    // out only over a link that works both ways.
    for (int i = 0; i < 4; ++i) {
        const uint8_t probe = kEchoProbes[i];
        m_log.Progress("0x%x/", probe);
        if (WritePort(&probe, 1) != 1) {
            m_log.Trace("4.FrontPanelReset(): echo test(%d) write error.\n", i);
            return false;
        }
        if (!WaitingRead(byte)) {
            m_log.Trace("5.FrontPanelReset(): echo test(%d) read error.\n", i);
            return false;
        }
        m_log.Progress("0x%x ", byte);
        if (byte != probe) {
            m_log.Trace("6.FrontPanelReset(): echo test(%d) verify error.\n", i);
            return false;
        }
    }
    m_log.Progress("\n");

    if (WritePort(kConfigBlock, sizeof kConfigBlock) != static_cast<long>(sizeof kConfigBlock)) {
        m_log.Trace("7.FrontPanelReset(): config send error.\n");
        return false;
    }
    if (!WaitingRead(byte)) {
        m_log.Trace("8.FrontPanelReset(): config status read error.\n");
        return false;
    }
    // The panel answers the block with one status byte, and only zero means it was accepted.
    if (byte != 0) {
        m_log.Trace("9.FrontPanelReset(): configuration error. 0x%x\n", byte);
        return false;
    }
    m_log.Progress("10.FrontPanelReset(): configuration status byte: 0x%x\n", byte);
    return true;
}

int CFrontPanel::FrontPanelLED(bool on, int lamp) {
    const uint8_t command = on ? kLampOn : kLampOff;
    const uint8_t number = static_cast<uint8_t>(lamp);
    long rc = WritePort(&command, 1);
    // The lamp number follows only if the command byte went out. Switching on lamp 3 sends
    // kLampOn, then 0x03.
    if (rc == 1) rc = WritePort(&number, 1);
    if (rc == 1) return 0;
    m_log.Trace(on ? "FrontPanelLED On : error\n" : "FrontPanelLED Off : error\n");
    // A timeout leaves rc at 0, which would read as success, so it is turned into -EIO.
    return rc < 0 ? static_cast<int>(rc) : -EIO;
}

int CFrontPanel::WaitForCodes(int wakeFd) {
    if (!m_port.IsOpen()) return -EBADF;
    const int rc = m_port.WaitReadable(std::chrono::milliseconds(-1), wakeFd);
    if (rc < 0) ReportCommError(kWaitErrorCaption, m_port.TakeLineErrors() | platform::kSerialIoError);
    return rc;
}

long CFrontPanel::ReadCodes(uint8_t* buffer, size_t max) {
    const long n = m_port.Read(buffer, max);
    if (n < 0) {
        ReportCommError(kReadErrorCaption, m_port.TakeLineErrors() | platform::kSerialIoError);
        return n;
    }
    // Line errors can accompany a successful read; they are reported, and the bytes are still
    // returned.
    if (const unsigned flags = m_port.TakeLineErrors()) ReportCommError(kLineErrorCaption, flags);
    return n;
}

}  // namespace dashlet
