/*
 * Hands termination signals to a window through one detached thread that loops in sigwait, which
 * needs the signals blocked beforehand, and a window pointer that later calls merely replace.
 */
#include "platform/TerminationSignals.h"

#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <thread>

#include "platform/MessageQueue.h"

namespace platform {

namespace {

std::mutex g_mutex;
MessageQueue* g_window = nullptr;

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void BlockTerminationSignals() {
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void CloseOnTerminationSignal(MessageQueue* window) {
    static std::once_flag started;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        g_window = window;
    }
    std::call_once(started, [] {
        std::thread([] {
            const sigset_t set = TerminationSet();
            for (;;) {
                int signal = 0;
                if (sigwait(&set, &signal) != 0) continue;
                // Posting under the lock means that once CloseOnTerminationSignal(nullptr) has
                // returned, no post to the old window is still under way.
                std::lock_guard<std::mutex> guard(g_mutex);
                if (g_window) g_window->Post(WM_CLOSE);
            }
        }).detach();
    });
}

}  // namespace platform
