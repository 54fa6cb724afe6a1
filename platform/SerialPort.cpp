/*
 * Runs a serial line on a non-blocking descriptor, so reads and writes return at once and PollOne
 * does the waiting for WaitReadable and Write. Open holds the descriptor in a local until the
 * locks and settings are in place and only then stores it in m_fd, which the other operations test
 * first. m_counts holds the driver's error counters as last seen, so TakeLineErrors reports only
 * what changed since.
 */
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace platform {

namespace {

std::chrono::steady_clock::time_point Now() {
    return std::chrono::steady_clock::now();
}

struct Speed {
    int baud;
    speed_t code;
};
// The rate must match exactly: 9600 gives B9600, while 14400 finds no entry and ApplySettings
// answers -EINVAL.
constexpr Speed kSpeeds[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

// Indexed by byteSize - 5, so the order matters: 7 data bits take entry 2, CS7.
constexpr tcflag_t kByteSizes[] = {CS5, CS6, CS7, CS8};

int ApplySettings(int fd, const SerialSettings& s) {
    speed_t speed = 0;
    for (const Speed& entry : kSpeeds) {
        if (entry.baud == s.baudRate) speed = entry.code;
    }
    if (speed == 0 || s.byteSize < 5 || s.byteSize > 8) return -EINVAL;

    termios t{};
    if (tcgetattr(fd, &t) != 0) return -errno;
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // The structure starts from the line's current settings, so the old size, parity, stop and
    // handshake bits must go before the new ones are OR-ed in. CLOCAL makes the line ignore
    // carrier detect.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= kByteSizes[s.byteSize - 5] | CREAD | CLOCAL;
    if (s.parity != SerialSettings::Parity::None) t.c_cflag |= PARENB | INPCK;
    if (s.parity == SerialSettings::Parity::Odd) t.c_cflag |= PARODD;
    if (s.twoStopBits) t.c_cflag |= CSTOPB;
    // The line's own handshakes; DTR/DSR has no termios switch and stays a plain raised DTR.
    if (s.flowControl & SerialSettings::kRtsCts) t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (s.flowControl & SerialSettings::kXonXoff) {
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = 0x11;
        t.c_cc[VSTOP] = 0x13;
    }
    // Reads return at once with what is there; waiting is done with poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) return -errno;
    return 0;
}

// Returns 1 with revents filled, 0 on a time-out, kWoken, or -errno. A negative time-out waits
// without limit. When the line and wakeFd are both ready, the wake-up wins.
int PollOne(int fd, short events, int wakeFd, std::chrono::milliseconds timeout, short& revents) {
    pollfd p[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    const auto deadline = Now() + std::max(timeout, std::chrono::milliseconds(0));
    for (;;) {
        int wait = -1;
        if (timeout.count() >= 0) {
            // Worked out again after every EINTR, so signals cannot stretch the wait: with 30 of
            // 50 ms gone, about 20 are left.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Now());
            wait = static_cast<int>(std::max<int64_t>(left.count(), 0));
        }
        const int n = poll(p, count, wait);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        if (n == 0) return 0;
        // The wake-up is left set: whoever set it wants every later wait to end too.
        if (count == 2 && (p[1].revents & POLLIN)) return SerialPort::kWoken;
        revents = p[0].revents;
        return 1;
    }
}

}  // namespace

SerialPort::~SerialPort() {
    Close();
}

int SerialPort::Open(const std::string& device, const SerialSettings& settings) {
    Close();
    // O_NOCTTY: a panel line must never become the controlling terminal of a program without one.
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -errno;
    if (!isatty(fd)) {
        close(fd);
        return -ENOTTY;
    }
    // Exclusive: cooperating programs see the flock; TIOCEXCL turns away any other opener (but root).
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? -EBUSY : -err;
    }
    const int rc = ApplySettings(fd, settings);
    if (rc != 0) {
        ioctl(fd, TIOCNXCL);
        close(fd);
        return rc;
    }
    // The object owns the descriptor from here on, and the calls below need m_fd set. Their
    // results are ignored, so a pseudo-terminal without modem lines still opens.
    m_fd = fd;
    m_device = device;
    Purge();
    SetDtr(true);
    SetRts(true);
    TakeLineErrors();  // counts from before the open are not ours
    return 0;
}

// The DTR and purge calls come first because they need m_fd. Discarding unsent output also keeps
// close from waiting on a line that does not drain. TIOCNXCL lifts the exclusive mark, which
// belongs to the terminal and not to this descriptor.
void SerialPort::Close() {
    if (m_fd < 0) return;
    SetDtr(false);
    Purge();
    ioctl(m_fd, TIOCNXCL);
    close(m_fd);
    m_fd = -1;
    m_device.clear();
}

long SerialPort::Read(uint8_t* buffer, size_t max) {
    if (m_fd < 0) return -EBADF;
    if (max == 0) return 0;
    for (;;) {
        const ssize_t n = read(m_fd, buffer, max);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        return -errno;
    }
}

int SerialPort::WaitReadable(std::chrono::milliseconds timeout, int wakeFd) {
    if (m_fd < 0) return -EBADF;
    short revents = 0;
    const int rc = PollOne(m_fd, POLLIN, wakeFd, timeout, revents);
    if (rc != 1) return rc;
    if (!(revents & (POLLHUP | POLLERR | POLLNVAL))) return 1;
    // A hung-up line keeps polling readable: it counts as readable only while bytes are left to read.
    int queued = 0;
    if ((revents & POLLIN) && ioctl(m_fd, FIONREAD, &queued) == 0 && queued > 0) return 1;
    return -EIO;
}

// One deadline covers the whole buffer, not each piece. Once some bytes are out, an error shows
// only as a short count: 40 of 100 bytes written before a failure return 40.
long SerialPort::Write(const uint8_t* data, size_t size, std::chrono::milliseconds timeout) {
    if (m_fd < 0) return -EBADF;
    const auto deadline = Now() + timeout;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(m_fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return done > 0 ? static_cast<long>(done) : -errno;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Now());
        // PollOne would take a negative remainder as a wait without limit, so the loop has to end
        // here.
        if (left.count() <= 0) break;
        short revents = 0;
        const int rc = PollOne(m_fd, POLLOUT, -1, left, revents);
        if (rc < 0) return done > 0 ? static_cast<long>(done) : rc;
        if (rc == 0) break;
        // Ready without POLLOUT means a hang-up or an error; trying again could spin without
        // progress.
        if (!(revents & POLLOUT)) return done > 0 ? static_cast<long>(done) : -EIO;
    }
    return static_cast<long>(done);
}

int SerialPort::SetModemLine(int line, bool on) {
    if (m_fd < 0) return -EBADF;
    return ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0 ? 0 : -errno;
}

int SerialPort::SetRts(bool on) {
    return SetModemLine(TIOCM_RTS, on);
}

int SerialPort::SetDtr(bool on) {
    return SetModemLine(TIOCM_DTR, on);
}

int SerialPort::Purge() {
    if (m_fd < 0) return -EBADF;
    return tcflush(m_fd, TCIOFLUSH) == 0 ? 0 : -errno;
}

unsigned SerialPort::TakeLineErrors() {
    if (m_fd < 0) return 0;
    serial_icounter_struct c{};
    if (ioctl(m_fd, TIOCGICOUNT, &c) != 0) return 0;
    std::lock_guard<std::mutex> guard(m_countsMutex);
    unsigned flags = 0;
    // Counters are compared for change, not for size: a framing count that goes from 3 to 5 gives
    // kSerialFrame once.
    if (c.buf_overrun != m_counts.bufferOverrun) flags |= kSerialRxOver;
    if (c.overrun != m_counts.overrun) flags |= kSerialOverrun;
    if (c.parity != m_counts.parity) flags |= kSerialParity;
    if (c.frame != m_counts.frame) flags |= kSerialFrame;
    if (c.brk != m_counts.brk) flags |= kSerialBreak;
    m_counts = {c.overrun, c.buf_overrun, c.parity, c.frame, c.brk};
    return flags;
}

}  // namespace platform
