#pragma once
// The hardware event monitor's part for the modulator card: a thread that waits on the card's twelve
// named events (1000 ms time-out, so it loops for ever) and sends each one to the main window as
// WM_ENGINE_ERROR 10 with the event's value, and after every wake-up polls the digital PLL lock: a lost
// lock is sent like "KvrDPllUnlock" (4), a regained one like "KvrDPllLocked" (11). The remembered state
// starts as unlocked, so the first poll that finds the lock sends 11.

#include <functional>

#include "orbitrax/engine/WindowMessages.h"
#include "orbitrax/options/OptionEventMonitor.h"

namespace orbitrax {

class ModulatorCard;

class ModulatorEventMonitor {
public:
    // `send` delivers a message to the main window (and returns when it has been handled).
    ModulatorEventMonitor(ModulatorCard& card, std::function<void(EngineEventMessage)> send,
                          int waitMs = 1000);
    ~ModulatorEventMonitor();
    ModulatorEventMonitor(const ModulatorEventMonitor&) = delete;
    ModulatorEventMonitor& operator=(const ModulatorEventMonitor&) = delete;

    // -1 when the card's events do not exist (the card is not open) or the thread already runs.
    int Start();
    void Stop();

private:
    void PollLock();

    ModulatorCard& m_card;
    std::function<void(EngineEventMessage)> m_send;
    bool m_locked = false;  // as the monitor thread last found it
    OptionEventMonitor m_monitor;
};

}  // namespace orbitrax
