#pragma once
// The worker thread of a run (multiplexing or demultiplexing). A run ends with its completion message,
// and a face may destroy the run from inside that message's handler, on whichever thread it gets it:
// so the body must touch nothing of its owner after posting completion, and the destructor, when it
// finds itself on the worker, lets the thread end on its own instead of waiting for itself.

#include <functional>
#include <thread>

namespace plexor {

class CRunThread {
public:
    CRunThread() = default;
    ~CRunThread();
    CRunThread(const CRunThread&) = delete;
    CRunThread& operator=(const CRunThread&) = delete;

    // Starts `body` on a new thread; false while an earlier one has not been waited for.
    bool Start(std::function<void()> body);
    // Waits for the thread; at once when there is none or when called on the worker itself.
    void Wait();
    bool Started() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};

}  // namespace plexor
