#pragma once
// The main frame's reactions to the hardware's own events: the external start/stop input (engine code 7),
// a bus event of the IEEE 1394 board (8), the ISDB-T modulator's events (10), and the modulator channel
// message (WM_USER+13). Playback is started and stopped through the play side, captures through the
// Record and Stop commands of the record side.

#include <cstdint>

#include "orbitrax/app/CFrameFace.h"
#include "orbitrax/app/UserInterface.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/MessageQueue.h"

class CInstrument;
class CPlayController;

// The modulator's events by their value: a text, or none for the lock changes and the values without one.
const char* ModulatorEventText(intptr_t value);

class CHardwareEvents {
public:
    static constexpr intptr_t kDigitalPllUnlocked = 4;
    static constexpr intptr_t kDigitalPllLocked = 11;

    CHardwareEvents(CInstrument& instrument, UserInterface& ui, CFrameFace& face, platform::MessageQueue& window,
                    CPlayController& play);

    // True when the event or message was one of these (and has been handled).
    bool OnEngineEvent(orbitrax::EngineEventMessage event);
    bool Handle(const platform::Message& message, intptr_t& result);

private:
    void OnExternalStartStop();
    void OnIeee1394BusEvent();
    void OnModulatorEvent(intptr_t value);

    CInstrument& m_instrument;
    UserInterface& m_ui;
    CFrameFace& m_face;
    platform::MessageQueue& m_window;
    CPlayController& m_play;
};
