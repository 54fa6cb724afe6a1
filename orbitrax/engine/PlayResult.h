#pragma once
// What a playback reports: its result codes and the phases it goes through (the events that carry them
// are in WindowMessages.h).

#include <cstdint>

namespace orbitrax {

enum PlayResult : int {
    kPlayEnded = 1000,  // the range was played once and loop is off
    kPlayFileNotOpen = -32768,
    kPlayReadError = -32767,
    kPlaySeekError = -32765,
    kPlayNoRamBuffer = -32764,
    kPlayOutputError = -32762,
    kPlayUpdateError = -32761,
    kPlayCannotStart = -32760,
    kPlaySyncByteError = -32758,
    kPlayFileTooSmall = -32757,
    kPlayNoDataFile = -32756,
    kPlayRangeTooLarge = -32755,
};

// The value of EngineEvent::Phase during a playback.
enum PlayPhase : int {
    kPhaseDisk = 1,
    kPhaseRamCopyFirst = 2,
    kPhaseRamCopyWhilePlaying = 3,
    kPhaseRam = 4,
};

// Run states of the engine.
enum PlayRunState : int { kPlayStopped = 0, kPlayRunning = 1, kPlayPaused = 2 };

}  // namespace orbitrax
