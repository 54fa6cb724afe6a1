#pragma once
// A serial line through termios, in place of the overlapped COM-port calls: opened raw and exclusive, the
// line settings of a port record (speed, data bits, parity, stop bits, which handshakes), reads that
// never wait for more than has arrived, waits that are bounded and can be woken from another thread, and
// writes that give up after a time-out instead of hanging on a line that does not drain.
//
// The driver's error flags keep the values the instrument's software reports ("<CE-%u>"), so a number a
// user reads off a box means the same on both systems.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace platform {

struct SerialSettings {
    enum class Parity { None, Odd, Even };
    // Handshake bits, as a port record holds them.
    static constexpr unsigned kDtrDsr = 1u << 0;
    static constexpr unsigned kRtsCts = 1u << 1;
    static constexpr unsigned kXonXoff = 1u << 2;

    int baudRate = 38400;
    int byteSize = 8;  // 5 to 8
    Parity parity = Parity::None;
    bool twoStopBits = false;
    unsigned flowControl = 0;
};

// Line-error flags, with the values of the communication-error word.
enum SerialError : unsigned {
    kSerialRxOver = 0x0001,   // the receive buffer overflowed
    kSerialOverrun = 0x0002,  // a character was lost in the UART
    kSerialParity = 0x0004,
    kSerialFrame = 0x0008,
    kSerialBreak = 0x0010,
    kSerialIoError = 0x0400,  // the device failed or went away
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing terminal device for reading and writing, exclusive (a second opener gets -EBUSY),
    // raw, with the settings; both queues are purged and DTR and RTS are raised (with no handshake they
    // are simply on). 0, or -errno (-ENOTTY for a path that is not a terminal, -EINVAL for settings the
    // line cannot take).
    int Open(const std::string& device, const SerialSettings& settings);
    void Close();  // drops DTR, purges both queues, closes
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Device() const { return m_device; }

    // Up to `max` of the bytes that have arrived, never waiting: the count (0 when none), or -errno.
    long Read(uint8_t* buffer, size_t max);

    // Waits until bytes can be read, the time-out runs out (a negative one never does), or `wakeFd` (an
    // eventfd or pipe, -1 for none) becomes readable; the wake-up is left set. 1 readable, 0 time-out,
    // kWoken, or -errno (-EIO when the device hung up or failed and nothing is left to read).
    static constexpr int kWoken = 2;
    int WaitReadable(std::chrono::milliseconds timeout, int wakeFd = -1);

    // Writes every byte unless the line does not take them within the time-out: the count written
    // (short on a time-out), or -errno when nothing could be written because of an error.
    long Write(const uint8_t* data, size_t size, std::chrono::milliseconds timeout);

    // Modem control lines. 0, or -errno (pseudo-terminals have none: -ENOTTY or -EINVAL).
    int SetRts(bool on);
    int SetDtr(bool on);

    int Purge();  // discards what is queued in both directions; 0 or -errno

    // Errors the driver counted since the last call (or the open), as SerialError flags. Drivers that keep
    // no counts (pseudo-terminals) report none. Callable from the reading and the writing thread.
    unsigned TakeLineErrors();

private:
    int SetModemLine(int line, bool on);

    int m_fd = -1;
    std::string m_device;
    std::mutex m_countsMutex;
    struct Counts {
        int overrun = 0, bufferOverrun = 0, parity = 0, frame = 0, brk = 0;
    } m_counts;
};

}  // namespace platform
