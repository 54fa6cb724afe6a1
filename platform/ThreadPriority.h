#pragma once
// Thread priorities with the instrument's levels. Linux lets an ordinary user lower a thread's
// priority but seldom raise it, so this is a best effort: a refusal is remembered, not failed, and a
// lowering that could not be taken back is not made.

namespace platform {

enum class ThreadPriority : int {
    Idle = -15,
    Lowest = -2,
    BelowNormal = -1,
    Normal = 0,
    AboveNormal = 1,
    Highest = 2,
    TimeCritical = 15,
};

// Applies the level to the calling thread as far as the system allows. Always succeeds (returns 0);
// AppliedByTheSystem() tells whether the last call took effect.
int SetCurrentThreadPriority(ThreadPriority priority);
ThreadPriority CurrentThreadPriority();  // the level last requested on this thread (Normal at first)
bool AppliedByTheSystem();               // for the calling thread's last request

// The nice value a level maps to.
int NiceValueFor(ThreadPriority priority);

}  // namespace platform
