#pragma once
// A front panel on a pseudo-terminal pair, for tests: the program under test opens Device() as its serial
// port; the simulator holds the other end. It answers the echo probes and the configuration block as
// told, sends key codes on request, and records every lamp byte it receives.
//
// It follows the host's bytes as the panel does: the four echo probes A5 4B 96 2D, then the six-byte
// configuration block, then lamp commands. A byte that is not the next probe ends the echo test (the host
// has given up on it) and counts as a lamp byte; A5 at the start of a lamp command begins a new echo test.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dashlet::test {

class PanelSimulator {
public:
    enum class Echo { Faithful, Silent, Wrong };
    struct Behaviour {
        Echo echo = Echo::Faithful;
        bool answerConfig = true;
        uint8_t configStatus = 0x00;
    };
    // What the simulator saw, as it happens (for a program that prints it).
    using Observer = std::function<void(const std::string& event)>;

    PanelSimulator() : PanelSimulator(Behaviour{}) {}
    explicit PanelSimulator(Behaviour behaviour, Observer observer = {});
    ~PanelSimulator();
    PanelSimulator(const PanelSimulator&) = delete;
    PanelSimulator& operator=(const PanelSimulator&) = delete;

    // Opens the pair and starts listening. 0, or -errno.
    int Start();
    const std::string& Device() const { return m_device; }

    // Key codes from the panel to the host. 0, or -errno.
    int Send(const std::vector<uint8_t>& codes);
    // The panel is unplugged: the host's end hangs up.
    void Hangup();

    std::vector<uint8_t> Probes() const;       // echo probes received, in order
    std::vector<uint8_t> ConfigBlock() const;  // the last configuration block received
    std::vector<uint8_t> LampBytes() const;
    // Waits until at least `count` lamp bytes have arrived.
    bool WaitLampBytes(size_t count, std::chrono::milliseconds timeout) const;
    // Waits until a configuration block has been answered (or dropped, for a panel told not to answer).
    bool WaitConfigured(std::chrono::milliseconds timeout) const;

private:
    enum class Phase { Echo, Config, Lamps };
    void Run();
    void Take(uint8_t byte);
    void Answer(uint8_t byte);
    void Notify(const std::string& event);

    Behaviour m_behaviour;
    Observer m_observer;
    int m_master = -1;
    int m_slave = -1;  // held open so that the master end never sees a hang-up between the host's opens
    int m_stopPipe[2] = {-1, -1};
    std::string m_device;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Phase m_phase = Phase::Echo;
    size_t m_probeIndex = 0;
    std::vector<uint8_t> m_probes;
    std::vector<uint8_t> m_config;
    std::vector<uint8_t> m_configured;
    bool m_configDone = false;
    std::vector<uint8_t> m_lampBytes;
};

}  // namespace dashlet::test
