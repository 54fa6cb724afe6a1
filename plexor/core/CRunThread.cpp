#include "plexor/core/CRunThread.h"

#include <future>

namespace plexor {

CRunThread::~CRunThread() {
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) {
        // Destroyed from the completion handler on the worker: the body is past its last use of its
        // owner and ends by itself.
        m_thread.detach();
        return;
    }
    Wait();
}

bool CRunThread::Start(std::function<void()> body) {
    if (m_thread.joinable()) return false;
    // The body waits until the thread object is in place: a body that ends by destroying its owner
    // reads it (to let itself go), and must see it assigned.
    std::promise<void> placed;
    std::shared_future<void> gate = placed.get_future().share();
    m_thread = std::thread([gate, body = std::move(body)] {
        gate.wait();
        body();
    });
    placed.set_value();
    return true;
}

void CRunThread::Wait() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

}  // namespace plexor
