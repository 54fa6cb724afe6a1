#pragma once
// The play engine: one worker thread per playback that reads a data file (or its RAM copy), restamps
// it when update is on, inserts null packets when due and hands the output to the card library's play
// pump, which feeds the board's play FIFO. It reports to the main window through its sinks: code 4 with
// the result when it ends by itself (sent, so the window can stop it first), 5 at each new pass, 9 with
// the phase. The engine knows nothing of the instrument's settings: the start hands it a PlaySettings.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "orbitrax/engine/PlayResult.h"
#include "orbitrax/engine/PlaySettings.h"
#include "orbitrax/engine/WindowMessages.h"

namespace platform {
class Event;
}

namespace orbitrax {

class CCardLibrary;

struct PlayEngineSinks {
    std::function<void(EngineEventMessage)> post;
    // Blocks until the main window has handled the message.
    std::function<void(EngineEventMessage)> send;
    // Seconds from MJD 0 now in local time (time-packet mode 1); empty: the system clock.
    std::function<int64_t()> nowSeconds;
    // Local time minus UTC, in seconds; empty: the system's zone now.
    std::function<int64_t()> utcOffsetSeconds;
    // A monotonic clock in tenths of a second, for the board's time-counter wraps; empty: the steady clock.
    std::function<uint64_t()> hostTenths;
};

struct PlayEngineTimings {
    int pumpWaitPolls = 15;  // a previous pump gets 15 x 500 ms to end
    int pumpWaitMs = 500;
    int stopPollMs = 200;
    int drainPollMs = 1;  // at the end of a range without loop, until the board's FIFO is empty
    int drainGraceMs = 2000;  // beyond the FIFO's time at the play rate, before an output error
};

class CPlayEngine {
public:
    CPlayEngine(CCardLibrary& card, PlayEngineSinks sinks, PlayEngineTimings timings = {});
    ~CPlayEngine();  // stops a playback
    CPlayEngine(const CPlayEngine&) = delete;
    CPlayEngine& operator=(const CPlayEngine&) = delete;

    // Starts the play thread (card configured by the caller). 0, or kPlayNoRamBuffer / kPlayRangeTooLarge
    // for a RAM mode that cannot hold the range, kPlayCannotStart while a playback runs, kPlayUpdateError
    // for an STT update from a user time before 1980-01-06 (no GPS time exists for it).
    int Start(PlaySettings settings);
    // Ends a pause, stops the thread and the pump, and waits for the thread. Safe from the handler of the
    // thread's own code-4 message. 0.
    int Stop();
    // Toggle: pause (pump lowered to idle, output paused, the RAM copy held) or resume. The run state after.
    int Pause();

    int RunState() const { return m_runState.load(); }
    // The thread has been started and has not finished.
    bool Playing() const;
    // The range without loop has been handed over and the board's FIFO is running out: an empty FIFO
    // now is the end, not an underrun.
    bool Draining() const { return m_draining.load(); }
    uint64_t Passes() const { return m_passes.load(); }
    // Packets (bytes for Non TS) of the current pass handed to the pump.
    uint64_t PacketsInPass() const { return m_packets.load(); }
    // Whether the RAM copy must be loaded again (false once a full range is in the buffer).
    bool RamReload() const { return m_ramReload.load(); }
    int LastResult() const { return m_lastResult.load(); }
    // The playback plays a file list (PlaySettings::fileList); where in the list it reads.
    bool PlayingFileList() const { return Playing() && m_fileListPlay.load(); }
    FileListPosition FileListPlayPosition() const;

    class Player;  // internal

private:
    void Run();
    void Reap();

    CCardLibrary& m_card;
    PlayEngineSinks m_sinks;
    PlayEngineTimings m_timings;
    std::shared_ptr<platform::Event> m_ramCopyPause;
    std::shared_ptr<platform::Event> m_pauseEvent;

    PlaySettings m_settings;
    std::thread m_thread;
    // Set by each thread as the very last thing it does, after its end message has been handled.
    std::shared_ptr<std::atomic<bool>> m_exited;
    // Threads still inside their end message when the next playback started; joined once they leave.
    std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> m_leaving;
    std::mutex m_startStop;
    // Orders a pause against the thread's own end (run state and the board's pause bit together).
    std::mutex m_stateLock;
    std::atomic<int> m_runState{kPlayStopped};
    std::atomic<bool> m_finished{true};
    std::atomic<bool> m_draining{false};
    std::atomic<uint64_t> m_passes{0};
    std::atomic<uint64_t> m_packets{0};
    std::atomic<bool> m_ramReload{true};
    std::atomic<int> m_lastResult{0};
    std::atomic<bool> m_fileListPlay{false};
    mutable std::mutex m_listLock;
    FileListPosition m_listPosition;
};

}  // namespace orbitrax
