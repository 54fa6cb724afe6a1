/*
 * Guards one deque with a mutex and recomputes both events under that lock after each change. A
 * wake-up is therefore only a hint: Put loops to recheck for room, and TryTake may still return
 * false after a wait on NotEmpty.
 */
#include "orbitrax/Remote/NetworkDriver/Ipqueue.h"

#include <array>

namespace orbitrax {

Ipqueue::Ipqueue()
    : m_notEmpty(platform::Event::Create({}, platform::Event::Reset::Manual, false)),
      m_notFull(platform::Event::Create({}, platform::Event::Reset::Manual, true))
{
}

// Needs m_mutex held; otherwise a late update could leave an event contradicting the deque and a
// waiter asleep.
void Ipqueue::UpdateEventsLocked()
{
    if (m_items.empty())
        m_notEmpty->ResetEvent();
    else
        m_notEmpty->Set();
    if (m_items.size() >= kCapacity)
        m_notFull->ResetEvent();
    else
        m_notFull->Set();
}

bool Ipqueue::Put(IpItem item, platform::Event* halt)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            // Halt is not consulted while there is room, so a put can succeed after it is set.
            if (m_items.size() < kCapacity) {
                m_items.push_back(std::move(item));
                UpdateEventsLocked();
                return true;
            }
        }
        // The lock is released before waiting, or no reader could make room.
        if (halt) {
            std::array<platform::Event*, 2> events{m_notFull.get(), halt};
            if (platform::Event::WaitAny(events, platform::Event::kInfinite) == 1)
                return false;
        } else {
            m_notFull->Wait();
        }
    }
}

bool Ipqueue::TryTake(IpItem& out)
{
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_items.empty())
        return false;
    out = std::move(m_items.front());
    m_items.pop_front();
    UpdateEventsLocked();
    return true;
}

bool Ipqueue::Full() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_items.size() >= kCapacity;
}

bool Ipqueue::Empty() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_items.empty();
}

size_t Ipqueue::Size() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_items.size();
}

// Also wakes blocked puts, whose items then land in the emptied queue.
void Ipqueue::Clear()
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_items.clear();
    UpdateEventsLocked();
}

} // namespace orbitrax
