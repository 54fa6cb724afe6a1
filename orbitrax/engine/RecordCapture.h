#pragma once
// One capture of the record engine: the incoming stream, block by block from a record source, into a
// target file, either straight (no trigger) or through a pre-trigger ring (a file of T bytes on the
// target's drive, or the RAM buffer), so that the capture holds the P bytes before the trigger and the
// T - P bytes after it, in stream order, the first byte at a packet start (on an S-TMCC input, at a
// super-frame start: CCaptureStart).
//
// The capture runs on the record thread; the main thread only writes the control's run state (0 stops
// the capture, which is then written out) and, once the capture waits for it, the trigger. Progress goes
// to the main window as engine events: phases 5 to 10, code 6 when the target is written, code 3 (sent)
// when the capture has ended. A failure returns its code and sends nothing: the caller reports it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "orbitrax/engine/CCaptureStart.h"
#include "orbitrax/engine/WindowMessages.h"

namespace orbitrax {

class CRecordSource;

enum CaptureResult : int {
    kCaptureOk = 0,
    kCaptureCannotOpen = -32768,
    kCaptureWriteError = -32766,
    kCaptureSeekError = -32765,
    kCaptureNoRamBuffer = -32764,
    kCaptureNoData = -32763,     // "I/O Read Error.": the record pump delivered nothing
    kCaptureCannotStart = -32759,
    kCaptureNoMemory = -32752,
};

// The value of EngineEvent::Phase during a capture.
enum RecordPhase : int {
    kPhaseRecordDisk = 5,
    kPhaseRingCopy = 6,
    kPhaseRecordRam = 7,
    kPhaseRamWrite = 8,
    kPhaseWaitTrigger = 9,  // the pre-trigger part is full (record lamp blinks)
    kPhaseTriggered = 10,   // (record lamp lit)
};

constexpr std::size_t kCaptureBlock = 4096;
constexpr std::size_t kCaptureHalf = 128 * 1024;  // one disk write: 32 blocks

struct CaptureSettings {
    uint64_t targetBytes = 0;      // T, a whole number of MiB
    uint64_t preTriggerBytes = 0;  // P <= T; 0: no trigger
    bool ram = false;
    uint8_t* ramBuffer = nullptr;  // RAM mode: the ring (at least T bytes)
    uint64_t ramSize = 0;
    std::string path;      // the target file (host path)
    std::string ringPath;  // disk mode with a trigger: the ring file (host path)
    uint32_t packetSize = 188;  // where packets start, for the cut of the first piece (0: no cut)
    uint32_t superFrameUnits = 0;  // S-TMCC input: units from one super-frame start to the next (0: none)
};

struct CaptureSinks {
    std::function<void(EngineEventMessage)> post;
    std::function<void(EngineEventMessage)> send;  // blocks until the main window has handled it
};

// Shared between the record thread and the main thread.
struct CaptureControl {
    std::atomic<int> runState{0};           // 1 while capturing; the main thread's 0 ends the capture
    std::atomic<bool> waitingForTrigger{false};
    std::atomic<bool> trigger{false};
    // What the capture did (for the window and for tests): stream bytes taken from the source, where in
    // the stream (bytes from the capture's first) the pre-trigger part ends (the trigger, or the stop
    // before it), and the bytes in the target.
    std::atomic<uint64_t> taken{0};
    std::atomic<uint64_t> triggerPosition{0};
    std::atomic<uint64_t> targetBytes{0};

    // The trigger is taken only while the capture waits for it; earlier requests are ignored.
    bool Trigger() {
        if (!waitingForTrigger.load()) return false;
        trigger = true;
        return true;
    }
};

// The ring file of a target: "tmp$$$.trp" at the root of a drive-letter path's drive; for a native path,
// in the target's own folder (the same file system, so the copy never crosses disks).
std::string RingFilePath(const std::string& windowsOrHostTarget);

int RunDiskCapture(CRecordSource& source, const CaptureSettings& settings, CaptureControl& control,
                   const CaptureSinks& sinks);
int RunRamCapture(CRecordSource& source, const CaptureSettings& settings, CaptureControl& control,
                  const CaptureSinks& sinks);

}  // namespace orbitrax
