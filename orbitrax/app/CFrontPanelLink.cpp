/*
 * Searches for the panel's window a bounded number of times, then posts lamp states over the link;
 * without a connection a lamp gets -ENOTCONN.
 */
#include "orbitrax/app/CFrontPanelLink.h"

#include <cerrno>
#include <chrono>
#include <thread>

bool CFrontPanelLink::Find(const Search& search) {
    for (int attempt = 0; attempt < search.tries; ++attempt) {
        if (search.giveUp && search.giveUp()) return false;
        if (m_link.Find(kFrontPanelTitle, search.folder) == 0) return true;
        // The last miss is waited out too: the default 10 tries at 1000 ms hold the caller for
        // about ten seconds.
        if (search.sleep) {
            search.sleep(search.intervalMs);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(search.intervalMs));
        }
    }
    return false;
}

int CFrontPanelLink::PostLamp(orbitrax::Lamp lamp, orbitrax::LampState state) {
    if (!m_link.IsConnected()) return -ENOTCONN;
    const platform::Message m = orbitrax::PanelLampMessage{lamp, state}.ToMessage();
    return m_link.Post(m.msg, m.wParam, m.lParam);
}
