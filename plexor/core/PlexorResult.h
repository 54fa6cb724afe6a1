#pragma once
// Result codes of the multiplexer core: 0 success, negative failure. The user has already been told
// (through IPlexorUi) by the time a negative code comes back.

namespace plexor {

enum PlexorResult : int {
    kOk = 0,
    kErrRefused = -1,       // a limit or check refused the operation
    kErrCancelled = -2,     // the user said Cancel, or cancelled a run
    kErrNoTmcc = -3,
    kErrNoTs = -4,
    kErrNoDrive = -5,
    kErrDiskSpace = -6,
    kErrFileNotOpen = -7,
    kErrCannotRead = -8,
    kErrCannotWrite = -9,
    kErrBufferFull = -10,
    kErrMemory = -11,
    kErrAllocation = -12,   // the slot map does not fit 48 slots
    kErrBadArgument = -13,
    kErrBusy = -14,         // a run is going on
};

}  // namespace plexor
