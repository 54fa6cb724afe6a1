#pragma once
// The main frame's side of loop-record mode: the file-list record run's reports (code 4 with its
// failure, code 5 each time the list starts again), the record FIFO's overflow during it, and the Stop
// key, which ends whatever file-list run goes on. Every file-list run is started by the remote side, so
// its errors go to the remote error queue and the log, never to a box. A file-list play is a playback:
// the play side shows it and takes its reports.

#include <cstdint>
#include <functional>
#include <string>

#include "orbitrax/engine/WindowMessages.h"
#include "platform/MessageQueue.h"

class CInstrument;

class CFileListController {
public:
    struct Hooks {
        std::function<void(const std::string&)> remoteError;
        std::function<void()> stopPlayback;  // the play side's stop
    };

    CFileListController(CInstrument& instrument, Hooks hooks);

    // Loop-record mode only. True when the message or event was this side's (and has been handled).
    bool Handle(const platform::Message& message, intptr_t& result);
    bool OnEngineEvent(orbitrax::EngineEventMessage event);

    uint64_t Passes() const { return m_passes; }

private:
    void Report(const std::string& text);

    CInstrument& m_instrument;
    Hooks m_hooks;
    uint64_t m_passes = 0;
};
