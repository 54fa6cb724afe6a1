#include "orbitrax/KestrelSrc/eeinfoq.h"

namespace kestrel {

void ErrorQueue::add(const ErrorInfo& e)
{
    if (m_count < kCapacity) {
        m_ring[m_write] = e;
        m_write = (m_write + 1) % kCapacity;
        ++m_count;
        return;
    }
    // Full: the newest record gives way to the overflow marker.
    ErrorInfo& last = m_ring[(m_write + kCapacity - 1) % kCapacity];
    last.clear();
    last.kind = EE_ERROR;
    last.code = -350;
}

ErrorInfo ErrorQueue::take()
{
    if (m_count == 0)
        return ErrorInfo{};
    ErrorInfo e = m_ring[m_read];
    m_read = (m_read + 1) % kCapacity;
    --m_count;
    return e;
}

} // namespace kestrel
