#pragma once
// The main frame's remote side: what the remote command handlers ask of the main window with blocking
// messages (open a data file, load or save a preset, set the record file, the system preset, local
// lockout, a result text, the work of a remote command on this thread), and the remote subsystem's
// notifications (client connected or gone, restart on a new port). Playback started or stopped for the
// remote side is the play side's (CPlayController); this class sees only what is left of WM_REMOTE_RUN.

#include <cstdint>
#include <functional>

#include "orbitrax/app/CFrameFace.h"
#include "orbitrax/app/UserInterface.h"
#include "platform/MessageQueue.h"

class CInstrument;
class CKivaDoc;

class CRemoteController {
public:
    struct Hooks {
        std::function<CKivaDoc*()> document;  // null before the start-up made it
        std::function<void()> restartRemote;  // stop and start the remote subsystem on the current port
    };

    CRemoteController(CInstrument& instrument, UserInterface& ui, CFrameFace& face, Hooks hooks);

    // True when the message was the remote side's (and has been handled).
    bool Handle(const platform::Message& message, intptr_t& result);
    bool Connected() const { return m_connected; }

private:
    intptr_t OnPath(const platform::Message& message);

    CInstrument& m_instrument;
    UserInterface& m_ui;
    CFrameFace& m_face;
    Hooks m_hooks;
    bool m_connected = false;
};
