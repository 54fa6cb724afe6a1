#pragma once
// The link to the front-panel program: found by its window title at start-up, then told which lamps to
// light. Lamp messages are posted, never sent: a stalled panel program must not stall the instrument.

#include <functional>
#include <string>

#include "orbitrax/app/UserInterface.h"
#include "platform/LocalLink.h"
#include "platform/MessageQueue.h"

constexpr char kFrontPanelTitle[] = "Untitled - Dashlet";

class CFrontPanelLink {
public:
    struct Search {
        int tries = 10;
        int intervalMs = 1000;
        std::string folder;                 // the runtime folder; empty: the default
        std::function<void(int ms)> sleep;  // empty: a real sleep
        std::function<bool()> giveUp;       // asked before each try; true ends the search (not found)
    };

    // Looks for the panel window up to `tries` times, waiting after each miss. True when found.
    bool Find(const Search& search);
    bool IsConnected() const { return m_link.IsConnected(); }
    void Disconnect() { m_link.Close(); }

    // 0, or a negative code when there is no panel or the message could not be posted.
    int PostLamp(orbitrax::Lamp lamp, orbitrax::LampState state);

private:
    platform::LocalLinkSender m_link;
};
