/*
 * Carries out, in the main window's message handling, what the remote side has asked for. Handle
 * picks the action from the message number and puts the answer for the sender in result, while
 * messages that carry a path go on to OnPath and from there to the document. The instrument, the
 * user interface and the frame are used by reference, and the document and the restart of the
 * remote subsystem are reached through hooks that may be empty.
 */
#include "orbitrax/app/CRemoteController.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/CKivaDoc.h"
#include "orbitrax/app/ResultTexts.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/Trace.h"

// The three references are kept for the controller's whole life, so the objects behind them must
// outlive it.
CRemoteController::CRemoteController(CInstrument& instrument, UserInterface& ui, CFrameFace& face, Hooks hooks)
    : m_instrument(instrument), m_ui(ui), m_face(face), m_hooks(std::move(hooks)) {}

bool CRemoteController::Handle(const platform::Message& message, intptr_t& result) {
    // Cleared first, so a message without an answer of its own reports 0, and so does one that is
    // not handled here.
    result = 0;
    switch (message.msg) {
        case orbitrax::WM_REMOTE_CALL:
            // The function is called through a pointer carried in the message, so it must stay
            // alive until this call has returned.
            if (const auto* work = orbitrax::RemoteCallMessage::From(message).work) (*work)();
            return true;
        case orbitrax::WM_REMOTE_OPEN_FILE:
        case orbitrax::WM_REMOTE_LOAD_PRESET:
        case orbitrax::WM_REMOTE_RECORD_FILE:
        case orbitrax::WM_REMOTE_SAVE_PRESET:
            result = OnPath(message);
            return true;
        case orbitrax::WM_SHOW_RESULT:
            // Engine codes can be negative but wParam is unsigned, so the value goes through the
            // signed type of the same width before it is narrowed; a code such as -23990 then
            // keeps its sign.
            m_ui.ShowMessage(MessageKind::Error,
                             EngineResultMessage(static_cast<int>(static_cast<intptr_t>(message.wParam))));
            return true;
        case orbitrax::WM_PRESET_RESET:
            // Releasing the lockout is passed in as a callback, which leaves it to PresetReset
            // when, and whether, it runs. It clears both the instrument's flag and the display.
            result = m_instrument.PresetReset([this] {
                m_instrument.SetRemoteLockout(false);
                m_face.ShowRemoteLockout(false);
            });
            return true;
        case orbitrax::WM_REMOTE_LOCKOUT:
            // Only the display is updated here, whereas the preset reset above also changes the
            // instrument's flag.
            m_face.ShowRemoteLockout(message.wParam != 0);
            return true;
        case orbitrax::WM_REMOTE_NOTIFY: {
            const orbitrax::RemoteNotifyMessage notify = orbitrax::RemoteNotifyMessage::From(message);
            if (notify.what == orbitrax::RemoteNotify::Connection) {
                // Stored before the bar is shown, so Connected() already agrees with what the
                // frame displays.
                m_connected = notify.value != 0;
                m_face.ShowRemoteBar(m_connected);
            } else if (notify.what == orbitrax::RemoteNotify::Restart) {
                if (m_hooks.restartRemote) m_hooks.restartRemote();
            } else {
                platform::Trace("PCR stress changed remotely");
            }
            return true;
        }
        case orbitrax::WM_REMOTE_RUN:
            // Captures need the record side; without it a remote capture is refused as in the wrong mode.
            platform::Trace("remote run %lu not available", static_cast<unsigned long>(message.wParam));
            result = kWrongMode;
            return true;
        default:
            // Tells the caller that the message is still unhandled and may be offered elsewhere.
            return false;
    }
}

intptr_t CRemoteController::OnPath(const platform::Message& message) {
    const orbitrax::PathMessage m = orbitrax::PathMessage::From(message);
    // The document is fetched anew for each message, because it may not exist yet when the
    // controller is built.
    CKivaDoc* doc = m_hooks.document ? m_hooks.document() : nullptr;
    if (!doc || !m.path) return kDocNoFile;
    switch (m.msg) {
        case orbitrax::WM_REMOTE_OPEN_FILE:
            return doc->OpenDataFile(*m.path);
        case orbitrax::WM_REMOTE_LOAD_PRESET:
            return doc->OpenDocument(*m.path);
        case orbitrax::WM_REMOTE_RECORD_FILE:
            doc->SetRecordFile(*m.path);
            return 0;
        // Handle sends only four messages here, so this branch is the preset save. A path message
        // added there without a case of its own here would save the document.
        default:
            return doc->SaveDocument(*m.path);
    }
}
