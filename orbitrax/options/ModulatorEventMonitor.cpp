#include "orbitrax/options/ModulatorEventMonitor.h"

#include "orbitrax/options/ModulatorCard.h"

namespace orbitrax {

namespace {
constexpr int kLost = 4, kLocked = 11;
}

ModulatorEventMonitor::ModulatorEventMonitor(ModulatorCard& card, std::function<void(EngineEventMessage)> send,
                                             int waitMs)
    : m_card(card), m_send(std::move(send)), m_waitMs(waitMs) {}

ModulatorEventMonitor::~ModulatorEventMonitor() { Stop(); }

int ModulatorEventMonitor::Start() {
    if (m_thread.joinable()) return -1;
    m_events.clear();
    for (const char* name : kModulatorEventNames) {
        auto e = platform::Event::Open(name);
        if (!e) return -1;
        m_events.push_back(std::move(e));
    }
    m_events.push_back(platform::Event::Create("", platform::Event::Reset::Auto, false));
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return 0;
}

void ModulatorEventMonitor::Stop() {
    if (!m_thread.joinable()) return;
    m_stop = true;
    m_events.back()->Set();
    m_thread.join();
}

void ModulatorEventMonitor::Run() {
    std::vector<platform::Event*> waitOn;
    for (const auto& e : m_events) waitOn.push_back(e.get());
    const int wake = static_cast<int>(waitOn.size()) - 1;
    bool locked = false;
    while (!m_stop) {
        const int i = platform::Event::WaitAny(waitOn, m_waitMs);
        if (m_stop) break;
        if (i >= 0 && i < wake) m_send({EngineEvent::Modulator, i});
        const bool now = m_card.DigitalPllLocked();
        if (now != locked) m_send({EngineEvent::Modulator, now ? kLocked : kLost});
        locked = now;
    }
}

}  // namespace orbitrax
