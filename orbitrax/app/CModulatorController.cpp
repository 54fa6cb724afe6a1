/*
 * Sorts the modulator's events out of the engine's and turns each fault into a text for the user
 * or for the remote side. Handle takes them through fixed steps: reject, stop a playback if
 * needed, treat the two lock values, then look up and deliver the text. The class keeps no state
 * of its own; lock state and run state live in the instrument.
 */
#include "orbitrax/app/CModulatorController.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/UserInterface.h"
#include "platform/Trace.h"

namespace {
// The index is the event value, so the order matters. The null entries hold the places of 4 and
// 11, which Handle deals with before it looks up a text.
constexpr const char* kTexts[] = {
    "ZM5100 Interrupt Test.",         "ZM5100 Change Mode.",          "ZM5100 PLL2 Unlock.",
    "ZM5100 PLL Unlock.",             nullptr,                        "ZM5100 Coder FIFO Full/Empty.",
    "ZM5100 Coder DLL Unlock.",       "ZM5100 Coder TS Sync Loss.",   "ZM5100 Framer IFFT Overflow.",
    "ZM5100 Framer DLL Unlock.",      "ZM5100 Interrupt Occurred.",   nullptr,
};
}  // namespace

CModulatorController::CModulatorController(CInstrument& instrument, UserInterface& ui, Hooks hooks)
    : m_instrument(instrument), m_ui(ui), m_hooks(std::move(hooks)) {}

const char* CModulatorController::EventText(intptr_t value) {
    if (value < 0 || value >= static_cast<intptr_t>(std::size(kTexts))) return nullptr;
    return kTexts[value];
}

bool CModulatorController::Handle(orbitrax::EngineEventMessage event) {
    if (event.event != orbitrax::EngineEvent::Modulator) return false;
    const intptr_t value = event.value;
    // An event for another option board, or a value outside 0 to 11, is still consumed: the caller
    // gets true and nothing else happens.
    if (m_instrument.OptionBoard() != orbitrax::OptionBoard::IsdbtModulator || value < 0 || value > kLockRegained)
        return true;
    const bool remote = m_hooks.remoteRun && m_hooks.remoteRun();
    if (value != kLockRegained && !m_instrument.IsRecordMode() && m_instrument.RunState() == RunState::Playing &&
        m_hooks.stopPlayback)
        m_hooks.stopPlayback();
    // Must stay ahead of the lookup: these two values have no text, and a null pointer cannot
    // become the std::string that remoteError takes.
    if (value == kLockLost || value == kLockRegained) {
        m_instrument.Modulator().SetDigitalPllLocked(value == kLockRegained);
        return true;
    }
    const char* text = EventText(value);
    if (remote && m_hooks.remoteError)
        m_hooks.remoteError(text);
    else if (remote)
        platform::Trace("remote run: %s", text);
    else
        m_ui.ShowMessage(MessageKind::Error, text);
    return true;
}
