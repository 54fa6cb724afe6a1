/*
 * Tests a serial port class against a pseudo-terminal, so that no hardware is needed. The port
 * opens the device side by its path, while the test holds the master side and uses it to send
 * bytes, read them back, inspect the line settings or hang up. Results follow one convention: 0 or
 * a count on success, a negative errno value on failure, and a separate code when a wait is ended
 * by a wake-up descriptor.
 */
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

using namespace std::chrono_literals;
using platform::SerialPort;
using platform::SerialSettings;

namespace {

// The far end of a pseudo-terminal: what a device on the line would see.
struct Line {
    // The device side cannot be opened until grantpt and unlockpt have run on the master. Failures
    // are reported with EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow.
    Line() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master, 0);
        EXPECT_EQ(grantpt(master), 0);
        EXPECT_EQ(unlockpt(master), 0);
        char name[128];
        EXPECT_EQ(ptsname_r(master, name, sizeof name), 0);
        device = name;
    }
    ~Line() {
        if (master >= 0) close(master);
    }
    int master = -1;
    std::string device;
};

}  // namespace

TEST(SerialPort, OpensRawAtTheRecordsSettingsAndMovesBytesBothWays) {
    Line line;
    SerialPort port;
    ASSERT_EQ(port.Open(line.device, SerialSettings{}), 0);

    termios t{};
    // On Linux the master side reports the termios settings of the device side, so this sees what
    // Open applied without touching the port's own descriptor.
    ASSERT_EQ(tcgetattr(line.master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B38400);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);

    // Bytes that a terminal would edit or answer (CR, ^C, ^S, DEL) go through untouched.
    const std::vector<uint8_t> sent = {0x0D, 0x03, 0x13, 0x7F, 0x00, 0xFF};
    ASSERT_EQ(write(line.master, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    ASSERT_EQ(port.WaitReadable(2s), 1);
    std::vector<uint8_t> got(80);
    // Shrinking the buffer to the returned count lets the comparison below check the number of
    // bytes and their values at once.
    got.resize(static_cast<size_t>(port.Read(got.data(), got.size())));
    EXPECT_EQ(got, sent);
    EXPECT_EQ(port.Read(got.data(), got.size()), 0);  // never waits for more

    EXPECT_EQ(port.Write(sent.data(), sent.size(), 1s), static_cast<long>(sent.size()));
    std::vector<uint8_t> back(sent.size());
    EXPECT_EQ(read(line.master, back.data(), back.size()), static_cast<ssize_t>(sent.size()));
    EXPECT_EQ(back, sent);
}

TEST(SerialPort, RefusesWhatIsNotAnExclusiveTerminal) {
    Line line;
    SerialPort first, second;
    ASSERT_EQ(first.Open(line.device, SerialSettings{}), 0);
    EXPECT_EQ(second.Open(line.device, SerialSettings{}), -EBUSY);
    EXPECT_EQ(second.Open("/dev/null", SerialSettings{}), -ENOTTY);
    EXPECT_EQ(second.Open("/nonexistent/tty", SerialSettings{}), -ENOENT);
    SerialSettings odd;
    odd.baudRate = 12345;
    // The first port must let go of the line, or the refusal could be -EBUSY again and say nothing
    // about the baud rate.
    first.Close();
    EXPECT_EQ(second.Open(line.device, odd), -EINVAL);
    EXPECT_FALSE(second.IsOpen());
}

TEST(SerialPort, WaitsEndOnTimeOutWakeUpAndHangUp) {
    Line line;
    SerialPort port;
    ASSERT_EQ(port.Open(line.device, SerialSettings{}), 0);
    EXPECT_EQ(port.WaitReadable(20ms), 0);

    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const uint64_t one = 1;
    ASSERT_EQ(write(wake, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    EXPECT_EQ(port.WaitReadable(-1ms, wake), SerialPort::kWoken);
    // The wait does not read the eventfd, so its counter stays at 1 and later waits end at once
    // too. Whoever owns the descriptor has to reset it.
    EXPECT_EQ(port.WaitReadable(-1ms, wake), SerialPort::kWoken);  // it stays set
    close(wake);

    // A hung-up line polls readable for ever: the wait reports the hang-up instead.
    close(line.master);
    // Marks the descriptor as closed so that the destructor does not close the same number a
    // second time.
    line.master = -1;
    EXPECT_EQ(port.WaitReadable(1s), -EIO);
    EXPECT_EQ(port.WaitReadable(1s), -EIO);
}

TEST(SerialPort, AWriteTheLineDoesNotTakeEndsShortAfterItsTimeOut) {
    Line line;  // nobody reads the far end: the line's buffer fills
    SerialPort port;
    ASSERT_EQ(port.Open(line.device, SerialSettings{}), 0);
    const std::vector<uint8_t> lots(1 << 20, 0x55);
    // The count returned is what the line accepted: more than 0 because the buffer starts empty,
    // less than the 1,048,576 bytes offered because nothing drains it.
    const long n = port.Write(lots.data(), lots.size(), 100ms);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, static_cast<long>(lots.size()));
}
