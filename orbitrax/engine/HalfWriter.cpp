#include "orbitrax/engine/HalfWriter.h"

#include <unistd.h>

#include <cerrno>

namespace orbitrax {

bool WriteAll(int fd, const uint8_t* data, std::size_t size, int64_t at) {
    while (size > 0) {
        const ssize_t n = at < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        if (at >= 0) at += n;
    }
    return true;
}

HalfWriter::HalfWriter() : m_thread([this] { Run(); }) {}

HalfWriter::~HalfWriter() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_quit = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

void HalfWriter::Submit(int fd, const uint8_t* data, std::size_t size, uint64_t at) {
    std::lock_guard<std::mutex> g(m_lock);
    m_fd = fd;
    m_data = data;
    m_size = size;
    m_at = at;
    m_pending = true;
    m_cv.notify_all();
}

bool HalfWriter::Wait() {
    std::unique_lock<std::mutex> g(m_lock);
    m_cv.wait(g, [&] { return !m_pending; });
    return m_ok;
}

void HalfWriter::Run() {
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
        m_cv.wait(g, [&] { return m_pending || m_quit; });
        if (!m_pending) return;
        const int fd = m_fd;
        const uint8_t* data = m_data;
        const std::size_t size = m_size;
        const uint64_t at = m_at;
        g.unlock();
        const bool ok = WriteAll(fd, data, size, static_cast<int64_t>(at));
        g.lock();
        m_ok = m_ok && ok;
        m_pending = false;
        m_cv.notify_all();
    }
}

}  // namespace orbitrax
