/*
 * Plays the panel's end of a serial line on a background thread. Start() opens the terminal pair
 * and launches Run(), which polls the master end and passes what it reads to Take() one byte at a
 * time. Take() is a state machine that records bytes, answers them and wakes the waiting methods.
 * The recorded state is guarded by m_mutex, while a stop pipe ends the thread. Start() has to
 * succeed before Send() or Hangup() is used.
 */
#include "tests/dashlet/PanelSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace dashlet::test {

namespace {

constexpr uint8_t kProbes[4] = {0xA5, 0x4B, 0x96, 0x2D};
constexpr size_t kConfigSize = 6;

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        // Room for a space, two hex digits and the terminating null, so A5 4B becomes "a5 4b".
        char piece[4];
        std::snprintf(piece, sizeof piece, "%s%02x", text.empty() ? "" : " ", b);
        text += piece;
    }
    return text;
}

}  // namespace

PanelSimulator::PanelSimulator(Behaviour behaviour, Observer observer)
    : m_behaviour(behaviour), m_observer(std::move(observer)) {}

PanelSimulator::~PanelSimulator() {
    // Run() polls without a timeout, so it needs this byte to wake before the join. The pipe end
    // is still -1 if Start() failed before creating it.
    if (m_stopPipe[1] >= 0) {
        const char stop = 1;
        if (write(m_stopPipe[1], &stop, 1) < 0) std::perror("panel simulator stop");
    }
    if (m_thread.joinable()) m_thread.join();
    for (int fd : {m_master, m_slave, m_stopPipe[0], m_stopPipe[1]}) {
        if (fd >= 0) close(fd);
    }
}

int PanelSimulator::Start() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Each failed step returns with the descriptors opened so far left in the members, where the
    // destructor closes them.
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return -errno;
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0) return -errno;
    m_device = name;
    m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) return -errno;
    // Raw from the start, so that nothing the panel sends is echoed or edited before the host opens.
    termios t{};
    if (tcgetattr(m_slave, &t) != 0) return -errno;
    cfmakeraw(&t);
    if (tcsetattr(m_slave, TCSANOW, &t) != 0) return -errno;
    if (pipe2(m_stopPipe, O_CLOEXEC) != 0) return -errno;
    m_thread = std::thread([this] { Run(); });
    return 0;
}

void PanelSimulator::Run() {
    for (;;) {
        pollfd p[2] = {{m_master, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before the master, so a stop wins over host bytes that are still unread.
        if (p[1].revents) return;
        if (p[0].revents & (POLLERR | POLLNVAL)) return;
        uint8_t buffer[256];
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) Take(buffer[i]);
    }
}

void PanelSimulator::Answer(uint8_t byte) {
    if (write(m_master, &byte, 1) != 1) std::perror("panel simulator answer");
}

void PanelSimulator::Take(uint8_t byte) {
    std::string event;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Lamp commands are byte pairs, so only an even count marks the start of one. After 20
        // alone, A5 completes the pair "lamp 20 a5"; after 20 08 it restarts the test and the
        // switch below takes it as probe 0.
        if (m_phase == Phase::Lamps && m_lampBytes.size() % 2 == 0 && byte == kProbes[0]) {
            m_phase = Phase::Echo;  // the host starts over
            m_probeIndex = 0;
            m_probes.clear();
            m_configDone = false;
        }
        switch (m_phase) {
            case Phase::Echo:
                if (byte != kProbes[m_probeIndex]) {
                    m_phase = Phase::Lamps;  // the host gave up on the echo test
                    m_lampBytes.push_back(byte);
                    event = "lamp byte " + Hex({byte});
                    break;
                }
                m_probes.push_back(byte);
                event = "probe " + Hex({byte});
                if (m_behaviour.echo == Echo::Faithful) Answer(byte);
                if (m_behaviour.echo == Echo::Wrong) Answer(static_cast<uint8_t>(byte ^ 0xFF));
                if (++m_probeIndex == 4) {
                    m_phase = Phase::Config;
                    m_config.clear();
                }
                break;
            case Phase::Config:
                m_config.push_back(byte);
                if (m_config.size() < kConfigSize) break;
                // Copied only once all six bytes are in, so ConfigBlock() never returns a partly
                // received block.
                m_configured = m_config;
                m_configDone = true;
                m_phase = Phase::Lamps;
                m_lampBytes.clear();
                event = "config " + Hex(m_config);
                // Sent with the lock still held, so a caller released by WaitConfigured() finds
                // the answer already written.
                if (m_behaviour.answerConfig) Answer(m_behaviour.configStatus);
                break;
            case Phase::Lamps:
                m_lampBytes.push_back(byte);
                if (m_lampBytes.size() % 2 == 0) event = "lamp " + Hex({m_lampBytes.end()[-2], byte});
                break;
        }
    }
    m_changed.notify_all();
    // The observer runs on the simulator's thread after the lock is released, so it can call
    // getters such as LampBytes() without deadlocking.
    if (!event.empty()) Notify(event);
}

void PanelSimulator::Notify(const std::string& event) {
    if (m_observer) m_observer(event);
}

int PanelSimulator::Send(const std::vector<uint8_t>& codes) {
    const ssize_t n = write(m_master, codes.data(), codes.size());
    if (n < 0) return -errno;
    // A partial write counts as a failure, though the host may already have received the first
    // codes.
    return static_cast<size_t>(n) == codes.size() ? 0 : -EIO;
}

void PanelSimulator::Hangup() {
    const char stop = 1;
    if (write(m_stopPipe[1], &stop, 1) < 0) std::perror("panel simulator stop");
    // The thread must be gone before the master closes, or Run() could poll a closed or reused
    // descriptor. The -1 below keeps the destructor from closing it again.
    if (m_thread.joinable()) m_thread.join();
    close(m_master);
    m_master = -1;
}

std::vector<uint8_t> PanelSimulator::Probes() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_probes;
}

std::vector<uint8_t> PanelSimulator::ConfigBlock() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_configured;
}

std::vector<uint8_t> PanelSimulator::LampBytes() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_lampBytes;
}

bool PanelSimulator::WaitLampBytes(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count starts from the last complete configuration block, because Take() clears the lamp
    // bytes there. Returns false if the timeout passes first.
    return m_changed.wait_for(lock, timeout, [&] { return m_lampBytes.size() >= count; });
}

bool PanelSimulator::WaitConfigured(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_configDone; });
}

}  // namespace dashlet::test
