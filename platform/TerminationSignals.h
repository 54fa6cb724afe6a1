#pragma once
// SIGINT and SIGTERM as a window's close request: the signals are blocked in every thread and taken by
// one thread of their own, which posts WM_CLOSE to the window named last, so a program ends in order
// instead of dying in the middle of a write.

namespace platform {

class MessageQueue;

// Call first in main(), before any thread starts, so that every thread inherits the blocked set.
void BlockTerminationSignals();
// The window that a termination signal closes from now on; null: none (the signal is then dropped).
void CloseOnTerminationSignal(MessageQueue* window);

}  // namespace platform
