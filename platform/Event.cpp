#include "platform/Event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace platform {

// One lock for every event: a wait on several events must see and consume them atomically, and the
// traffic (a few hundred thousand hand-overs a second at most) does not need finer locking.
struct Event::Waiter {
    std::condition_variable cv;
    Event* fired = nullptr;  // the event that released this waiter (already consumed for auto-reset)
    std::span<Event* const> events;  // everything it waits on
};

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, std::weak_ptr<Event>>& Names() {
    static std::map<std::string, std::weak_ptr<Event>> names;
    return names;
}

}  // namespace

// Removes a waiter from every event it waits on (lock held).
static void Detach(Event::Waiter* w);

struct EventAccess {
    static std::vector<Event::Waiter*>& Waiters(Event& e) { return e.m_waiters; }
    // A released waiter leaves all its lists at once, so a second event set at the same moment is not
    // handed to a waiter that has already been served.
    static void Release(Event& e, Event::Waiter* w) {
        w->fired = &e;
        Detach(w);
        w->cv.notify_one();
    }
};

static void Detach(Event::Waiter* w) {
    for (Event* e : w->events) {
        auto& list = EventAccess::Waiters(*e);
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
    }
}

Event::Event(std::string name, Reset reset, bool signalled)
    : m_name(std::move(name)), m_reset(reset), m_signalled(signalled) {}

Event::~Event() {
    if (m_name.empty())
        return;
    std::lock_guard<std::mutex> g(Lock());
    auto it = Names().find(m_name);
    // The name may already belong to a newer event created after this one's last holder let go.
    if (it != Names().end() && it->second.expired())
        Names().erase(it);
}

std::shared_ptr<Event> Event::Create(const std::string& name, Reset reset, bool signalled, bool* existed) {
    if (existed)
        *existed = false;
    if (name.empty())
        return std::shared_ptr<Event>(new Event(name, reset, signalled));
    std::lock_guard<std::mutex> g(Lock());
    auto& slot = Names()[name];
    if (auto e = slot.lock()) {
        if (existed)
            *existed = true;
        return e;
    }
    std::shared_ptr<Event> e(new Event(name, reset, signalled));
    slot = e;
    return e;
}

std::shared_ptr<Event> Event::Open(const std::string& name) {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Names().find(name);
    return it == Names().end() ? nullptr : it->second.lock();
}

void Event::Set() {
    std::lock_guard<std::mutex> g(Lock());
    if (m_reset == Reset::Manual) {
        m_signalled = true;
        while (!m_waiters.empty())
            EventAccess::Release(*this, m_waiters.front());
        return;
    }
    if (m_waiters.empty()) {
        m_signalled = true;
        return;
    }
    // Hand the signal straight to the first waiter; it consumes it, so the event stays clear.
    EventAccess::Release(*this, m_waiters.front());
}

void Event::ResetEvent() {
    std::lock_guard<std::mutex> g(Lock());
    m_signalled = false;
}

void Event::Pulse() {
    std::lock_guard<std::mutex> g(Lock());
    if (m_reset == Reset::Manual) {
        while (!m_waiters.empty())
            EventAccess::Release(*this, m_waiters.front());
    } else if (!m_waiters.empty()) {
        EventAccess::Release(*this, m_waiters.front());
    }
    m_signalled = false;
}

bool Event::IsSignalled() const {
    std::lock_guard<std::mutex> g(Lock());
    return m_signalled;
}

std::size_t Event::WaitingThreads() const {
    std::lock_guard<std::mutex> g(Lock());
    return m_waiters.size();
}

bool Event::Wait(int timeoutMs) {
    Event* self = this;
    return WaitAny(std::span<Event* const>(&self, 1), timeoutMs) == 0;
}

int Event::WaitAny(std::span<Event* const> events, int timeoutMs) {
    if (events.empty() || events.size() > kMaxWaitObjects)
        return kWaitFailed;
    for (Event* e : events)
        if (!e)
            return kWaitFailed;

    std::unique_lock<std::mutex> g(Lock());
    for (std::size_t i = 0; i < events.size(); ++i) {
        Event* e = events[i];
        if (e->m_signalled) {
            if (e->m_reset == Reset::Auto)
                e->m_signalled = false;
            return static_cast<int>(i);
        }
    }
    if (timeoutMs == 0)
        return kWaitTimeout;

    Waiter w;
    w.events = events;
    for (Event* e : events)
        if (std::find(e->m_waiters.begin(), e->m_waiters.end(), &w) == e->m_waiters.end())
            e->m_waiters.push_back(&w);

    auto released = [&] { return w.fired != nullptr; };
    if (timeoutMs < 0) {
        w.cv.wait(g, released);
    } else {
        w.cv.wait_for(g, std::chrono::milliseconds(timeoutMs), released);
    }
    if (!w.fired) {
        Detach(&w);
        return kWaitTimeout;
    }
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i] == w.fired)
            return static_cast<int>(i);
    return kWaitFailed;  // unreachable: only listed events release a waiter
}

}  // namespace platform
