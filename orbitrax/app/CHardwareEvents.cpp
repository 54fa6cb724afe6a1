/*
 * Turns what the hardware reports into actions on the run, on the face and for the user. Engine
 * events enter through OnEngineEvent and window messages through Handle; a false return from
 * either leaves the item to the caller. The handlers ask the instrument for its mode and run state
 * when the event arrives, since this class holds references and no state of its own. Playback is
 * changed by direct calls, while a capture is started or stopped by a command posted to the
 * window's queue.
 */
#include "orbitrax/app/CHardwareEvents.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/CPlayController.h"
#include "platform/Trace.h"

using namespace orbitrax;

// The event value is the index, so the null entries at 4 and 11 must stay: they keep the later
// texts in place, as 5 for the coder FIFO.
const char* ModulatorEventText(intptr_t value) {
    static const char* const kTexts[] = {
        "ZM5100 Interrupt Test.",
        "ZM5100 Change Mode.",
        "ZM5100 PLL2 Unlock.",
        "ZM5100 PLL Unlock.",
        nullptr,
        "ZM5100 Coder FIFO Full/Empty.",
        "ZM5100 Coder DLL Unlock.",
        "ZM5100 Coder TS Sync Loss.",
        "ZM5100 Framer IFFT Overflow.",
        "ZM5100 Framer DLL Unlock.",
        "ZM5100 Interrupt Occurred.",
        nullptr,
    };
    // The value is signed, so both ends are checked before it is used as an index; 12 and -1 give
    // null.
    return value >= 0 && value < intptr_t(std::size(kTexts)) ? kTexts[value] : nullptr;
}

CHardwareEvents::CHardwareEvents(CInstrument& instrument, UserInterface& ui, CFrameFace& face,
                                 platform::MessageQueue& window, CPlayController& play)
    : m_instrument(instrument), m_ui(ui), m_face(face), m_window(window), m_play(play) {}

bool CHardwareEvents::OnEngineEvent(EngineEventMessage event) {
    switch (event.event) {
        case EngineEvent::ExternalStartStop:
            OnExternalStartStop();
            return true;
        case EngineEvent::Ieee1394BusEvent:
            OnIeee1394BusEvent();
            return true;
        case EngineEvent::Modulator:
            // With another option board the event is dropped but still counts as handled.
            if (m_instrument.OptionBoard() == OptionBoard::IsdbtModulator) OnModulatorEvent(event.value);
            return true;
        default:
            return false;
    }
}

// Show only updates the face. Forward sets the channel, and on success SetChannel posts a Show, so
// the face follows in a second pass through here. The result is zeroed first and stays 0 unless
// Forward fills it.
bool CHardwareEvents::Handle(const platform::Message& message, intptr_t& result) {
    result = 0;
    if (message.msg != WM_MODULATOR_CHANNEL) return false;
    const ModulatorChannelMessage m = ModulatorChannelMessage::From(message);
    if (m.what == ModulatorChannel::Show) {
        m_face.ShowModulatorChannel(int(m.value));
    } else if (m.what == ModulatorChannel::Forward) {
        result = m_instrument.Modulator().SetChannel(int(m.value));
    }
    return true;
}

void CHardwareEvents::OnExternalStartStop() {
    if (m_instrument.IsRecordMode()) {
        // In Record mode the input can start a capture but not end one; a signal during a capture
        // is ignored.
        if (!m_instrument.IsRecording()) m_window.Post(CommandMessage(kCmdRecord));
        return;
    }
    if (m_instrument.RunState() == RunState::Playing) {
        m_play.StopPlayback();
    } else {
        m_play.StartPlayback(false);
    }
}

void CHardwareEvents::OnIeee1394BusEvent() {
    using Effect = CIeee1394Port::BusResetEffect;
    // A connection made after the reset (the event may come behind it) is not this reset's to end.
    const Effect effect = m_instrument.Ieee1394().BusResetSeen();
    // NoConnection stops a run as well as Ended does; only a connection the card still has lets it
    // go on.
    if (effect != Effect::StillConnected) {
        if (m_instrument.IsRecordMode()) {
            // Only a capture that reads the 1394 input is hit: the option source with its 1394 port.
            const bool reads1394 =
                !m_instrument.Settings().m_recordFromSpi && !m_instrument.Ieee1394().Stored().m_inputAsi;
            if (m_instrument.IsRecording() && reads1394) m_window.Post(CommandMessage(kCmdStop));
        } else if (m_instrument.RunState() == RunState::Playing) {
            m_play.StopPlayback();
        }
    }
    if (effect == Effect::Ended) {
        m_instrument.Engine().Disconnect1394();
        // Once this is cleared, a further bus event finds NoConnection and does not disconnect the
        // engine again.
        m_instrument.Ieee1394().SetConnected(false);
    }
    m_ui.Beep(BeepKind::Ok);
}

void CHardwareEvents::OnModulatorEvent(intptr_t value) {
    if (value > kDigitalPllLocked || value < 0) return;
    // A playback does not go on through a modulator fault; a capture does.
    if (value != kDigitalPllLocked && !m_instrument.IsRecordMode() &&
        m_instrument.RunState() == RunState::Playing)
        m_play.StopPlayback();
    // The two lock changes go to the lamp and the trace and return here, so they raise no error
    // box.
    if (value == kDigitalPllUnlocked || value == kDigitalPllLocked) {
        m_face.ShowModulatorLock(value == kDigitalPllLocked);
        platform::Trace("modulator digital PLL %s", value == kDigitalPllLocked ? "locked" : "unlocked");
        return;
    }
    if (const char* text = ModulatorEventText(value)) m_play.ShowError(text);
}
