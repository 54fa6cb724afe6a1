#include "orbitrax/app/CFileListController.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/CRecordController.h"
#include "orbitrax/app/ResultTexts.h"
#include "platform/Trace.h"

CFileListController::CFileListController(CInstrument& instrument, Hooks hooks)
    : m_instrument(instrument), m_hooks(std::move(hooks)) {}

void CFileListController::Report(const std::string& text) {
    if (m_hooks.remoteError) {
        m_hooks.remoteError(text);
    } else {
        platform::Trace("file-list run: %s", text.c_str());
    }
}

bool CFileListController::Handle(const platform::Message& message, intptr_t& result) {
    result = 0;
    if (!m_instrument.IsFileListMode()) return false;
    if (message.msg != platform::WM_COMMAND || message.wParam != orbitrax::kCmdStop) return false;
    m_instrument.StopFileListRecord();
    if (m_instrument.IsRunThreadRunning() && m_hooks.stopPlayback) m_hooks.stopPlayback();
    return true;
}

bool CFileListController::OnEngineEvent(orbitrax::EngineEventMessage event) {
    using orbitrax::EngineEvent;
    if (!m_instrument.FileListRecordStarted()) {
        // An overflow with no file-list record is no one's: the play side has nothing to do with it.
        return event.event == EngineEvent::RecordFifoFull;
    }
    switch (event.event) {
        case EngineEvent::RecordFifoFull:
            // When the errors are logged the run's own check ends it (the hardware event monitor has told
            // it to stop); otherwise it records on past the loss.
            Report(kInputBufferFull);
            if (m_instrument.FileList().Logging()) m_instrument.StopFileListRecord();
            return true;
        case EngineEvent::RunEnded:
            if (event.value < 0) Report(EngineResultMessage(static_cast<int>(event.value), true));
            m_instrument.StopFileListRecord();
            return true;
        case EngineEvent::NewPass:
            m_passes = static_cast<uint64_t>(event.value);
            platform::Trace("file-list record: the list starts again (%llu)",
                            static_cast<unsigned long long>(m_passes));
            return true;
        default:
            return false;
    }
}
