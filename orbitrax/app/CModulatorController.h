#pragma once
// The main frame's reactions to the ISDB-T modulator's events (WM_ENGINE_ERROR 10, with option board 6):
// a text for each fault, shown in an error box or handed to the remote error queue when the run was
// started remotely; the digital PLL's loss and return of lock switch the modulator block's lock state
// instead. In Play mode a running playback is stopped first (except when the lock returns); in Record
// mode a capture goes on.

#include <functional>
#include <string>

#include "orbitrax/engine/WindowMessages.h"

class CInstrument;
class UserInterface;

class CModulatorController {
public:
    struct Hooks {
        std::function<void()> stopPlayback;                     // the frame's Stop of a running playback
        std::function<bool()> remoteRun;                        // the current run was started remotely
        std::function<void(const std::string&)> remoteError;    // to the remote error queue
    };
    // Event values: 4 lock lost, 11 lock regained; the others have texts.
    static constexpr int kLockLost = 4, kLockRegained = 11;

    CModulatorController(CInstrument& instrument, UserInterface& ui, Hooks hooks);

    // True when the event was the modulator's (and has been handled).
    bool Handle(orbitrax::EngineEventMessage event);
    // "ZM5100 ..." for a value, null for the lock values and values above 11.
    static const char* EventText(intptr_t value);

private:
    CInstrument& m_instrument;
    UserInterface& m_ui;
    Hooks m_hooks;
};
