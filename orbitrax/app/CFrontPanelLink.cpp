/*
 * Finds the front-panel program by repeated tries, then posts lamp states to it.
 */
#include "orbitrax/app/CFrontPanelLink.h"

#include <cerrno>
#include <chrono>
#include <thread>

// The wait follows the last miss too: 10 tries at 1000 ms take at least ten seconds without a
// panel.
bool CFrontPanelLink::Find(const Search& search) {
    for (int attempt = 0; attempt < search.tries; ++attempt) {
        if (m_link.Find(kFrontPanelTitle, search.folder) == 0) return true;
        if (search.sleep) {
            search.sleep(search.intervalMs);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(search.intervalMs));
        }
    }
    return false;
}

int CFrontPanelLink::PostLamp(Lamp lamp, LampState state) {
    if (!m_link.IsConnected()) return -ENOTCONN;
    return m_link.Post(WM_PANEL_LED, static_cast<uint64_t>(lamp), static_cast<int64_t>(state));
}
