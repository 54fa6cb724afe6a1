#include "plexor/core/CRunThread.h"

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
    m_thread = std::thread(std::move(body));
    return true;
}

void CRunThread::Wait() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

}  // namespace plexor
