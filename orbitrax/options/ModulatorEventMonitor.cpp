#include "orbitrax/options/ModulatorEventMonitor.h"

#include "orbitrax/options/ModulatorCard.h"

namespace orbitrax {

namespace {
constexpr int kLost = 4, kLocked = 11;
}

ModulatorEventMonitor::ModulatorEventMonitor(ModulatorCard& card,
                                             std::function<void(EngineEventMessage)> send, int waitMs)
    : m_card(card),
      m_send(std::move(send)),
      m_monitor(
          std::vector<std::string>(kModulatorEventNames.begin(), kModulatorEventNames.end()),
          [this](int i) {
              m_send({EngineEvent::Modulator, i});
          },
          [this] { PollLock(); }, waitMs) {}

ModulatorEventMonitor::~ModulatorEventMonitor() {
    Stop();
}

int ModulatorEventMonitor::Start() {
    m_locked = false;
    return m_monitor.Start();
}

void ModulatorEventMonitor::Stop() {
    m_monitor.Stop();
}

void ModulatorEventMonitor::PollLock() {
    const bool now = m_card.DigitalPllLocked();
    if (now != m_locked) m_send({EngineEvent::Modulator, now ? kLocked : kLost});
    m_locked = now;
}

}  // namespace orbitrax
