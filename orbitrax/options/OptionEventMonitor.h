#pragma once
// The hardware event monitor's part for an option card: a thread that waits on the card's named events
// (1000 ms time-out, so that it loops for ever), hands each signalled one to the caller by its index,
// and after every wake-up, by an event or by the time-out, calls the caller's poll.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Event.h"

namespace orbitrax {

class OptionEventMonitor {
public:
    OptionEventMonitor(std::vector<std::string> names, std::function<void(int index)> onEvent,
                       std::function<void()> afterWake = {}, int waitMs = 1000);
    ~OptionEventMonitor();
    OptionEventMonitor(const OptionEventMonitor&) = delete;
    OptionEventMonitor& operator=(const OptionEventMonitor&) = delete;

    // -1 when one of the events does not exist (its card is not open) or the thread already runs.
    int Start();
    void Stop();

private:
    void Run();

    std::vector<std::string> m_names;
    std::function<void(int)> m_onEvent;
    std::function<void()> m_afterWake;
    int m_waitMs;
    std::vector<std::shared_ptr<platform::Event>> m_events;  // the card's, then the wake event
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace orbitrax
