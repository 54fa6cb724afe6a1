#pragma once
// The serial link to the front panel and its protocol: the port record (38400 baud, 8 data bits, no
// parity, one stop bit, no handshake), the reset by an RTS pulse, the echo test and configuration block
// of `FrontPanelReset`, the lamp commands, and the reads of the key codes.
//
// Threads: the frame's thread opens, resets, writes lamp commands and closes; the reader thread only
// waits and reads, and only after `FrontPanelReset` has finished. A communication error the driver
// reports during a read or write shows a warning box "<CE-n>" (n: the driver's error flags) captioned
// Error1 (a wait ended in an error), Error2 (errors flagged on bytes that arrived) or Error3 (a read
// failed at once).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/SerialPort.h"

namespace dashlet {

class CDashletLog;
class DashletUserInterface;

struct PanelTiming {
    // Each wait for an answer of the panel in FrontPanelReset (the port's read time-out): a silent
    // or absent panel must not hold up the start for ever.
    std::chrono::milliseconds answerWait{1000};
    std::chrono::milliseconds rtsStep{100};        // the RTS pulse's waits
    std::chrono::milliseconds writeTimeout{1000};  // a write the line does not take in time ends short
};

class CFrontPanel {
public:
    static constexpr uint8_t kEchoProbes[4] = {0xA5, 0x4B, 0x96, 0x2D};
    static constexpr uint8_t kConfigBlock[6] = {0x01, 0x00, 0x00, 0x3A, 0x19, 0x21};
    static constexpr uint8_t kLampOn = 0x20;
    static constexpr uint8_t kLampOff = 0x21;
    static constexpr size_t kReadChunk = 80;  // the reader's read size

    CFrontPanel(DashletUserInterface& ui, CDashletLog& log, PanelTiming timing = {});

    // Opens the device with the port record's settings and raises DTR. 0, or -errno.
    int Open(const std::string& device);
    // Not connected any more, DTR down, both queues purged, the device closed. The reader must have
    // stopped first.
    void Close();
    bool IsConnected() const { return m_connected.load(); }

    // "Reset Front Panel": RTS low, high, a wait, low, a wait. Ports without modem lines are traced.
    void PulseRts();

    // The echo test and the configuration block, every wait bounded. True when the panel echoed each
    // probe and accepted the configuration (status byte 00); a failure is traced, never shown.
    bool FrontPanelReset();

    // Lamp on or off: the command byte and the lamp number as two one-byte writes. 0, or a negative code
    // (traced "FrontPanelLED On : error" or "... Off : error").
    int FrontPanelLED(bool on, int lamp);

    // The reader's side. WaitForCodes blocks until codes can be read (1), `wakeFd` is set
    // (platform::SerialPort::kWoken) or the port fails (negative, already reported). ReadCodes returns up
    // to `max` codes that have arrived, 0 when none, negative on a failure (already reported).
    int WaitForCodes(int wakeFd);
    long ReadCodes(uint8_t* buffer, size_t max);

private:
    long WritePort(const uint8_t* data, size_t size);
    bool WaitingRead(uint8_t& byte);
    void ReportCommError(const char* caption, unsigned flags);

    DashletUserInterface& m_ui;
    CDashletLog& m_log;
    PanelTiming m_timing;
    platform::SerialPort m_port;
    std::atomic<bool> m_connected{false};
    bool m_showErrors = true;  // communication errors shown in boxes (always, as the panel program does)
};

}  // namespace dashlet
