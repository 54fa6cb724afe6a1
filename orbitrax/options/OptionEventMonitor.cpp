/*
 * Runs one thread that waits on the named events plus a private wake event, and calls the caller's
 * two callbacks on that thread. Start opens the events and launches the thread; Stop raises the
 * flag, sets the wake event and joins.
 */
#include "orbitrax/options/OptionEventMonitor.h"

namespace orbitrax {

OptionEventMonitor::OptionEventMonitor(std::vector<std::string> names, std::function<void(int)> onEvent,
                                       std::function<void()> afterWake, int waitMs)
    : m_names(std::move(names)),
      m_onEvent(std::move(onEvent)),
      m_afterWake(std::move(afterWake)),
      m_waitMs(waitMs) {}

OptionEventMonitor::~OptionEventMonitor() {
    Stop();
}

int OptionEventMonitor::Start() {
    if (m_thread.joinable()) return -1;
    m_events.clear();
    for (const std::string& name : m_names) {
        auto e = platform::Event::Open(name);
        if (!e) return -1;
        m_events.push_back(std::move(e));
    }
    // Kept last, so the indexes below it match m_names and Stop finds it with back().
    m_events.push_back(platform::Event::Create("", platform::Event::Reset::Auto, false));
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return 0;
}

void OptionEventMonitor::Stop() {
    if (!m_thread.joinable()) return;
    // The flag goes up before the event is set, since Run tests it as soon as the wait returns.
    m_stop = true;
    m_events.back()->Set();
    m_thread.join();
}

void OptionEventMonitor::Run() {
    std::vector<platform::Event*> waitOn;
    for (const auto& e : m_events) waitOn.push_back(e.get());
    const int wake = static_cast<int>(waitOn.size()) - 1;
    while (!m_stop) {
        const int i = platform::Event::WaitAny(waitOn, m_waitMs);
        if (m_stop) break;
        // A time-out returns -1, which skips m_onEvent but still runs m_afterWake.
        if (i >= 0 && i < wake) m_onEvent(i);
        if (m_afterWake) m_afterWake();
    }
}

}  // namespace orbitrax
