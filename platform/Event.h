#pragma once
// Auto- and manual-reset events with names, standing where the Windows kernel events stood.
// Names live in an in-process registry: creating an event under a name that is in use hands back the
// existing event (as CreateEvent does), and a name is free again once the last holder lets go of it.
// Events are shared by std::shared_ptr, so a waiter never outlives the object it waits on.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class Event {
public:
    enum class Reset { Auto, Manual };

    static constexpr int kInfinite = -1;     // time-out that never runs out
    static constexpr int kWaitTimeout = -1;  // WaitAny: nothing was signalled in time
    static constexpr int kWaitFailed = -2;   // WaitAny: no events, too many, or a null entry
    static constexpr std::size_t kMaxWaitObjects = 64;

    // Creates the event, or returns the one that already has this name (then `reset` and `signalled`
    // are ignored and *existed is set). An empty name makes an unnamed event.
    static std::shared_ptr<Event> Create(const std::string& name, Reset reset, bool signalled,
                                         bool* existed = nullptr);
    // The living event of that name, or nullptr.
    static std::shared_ptr<Event> Open(const std::string& name);

    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Set: a manual-reset event stays signalled and releases every waiter; an auto-reset event releases
    // exactly one waiter, or stays signalled until one comes.
    void Set();
    void ResetEvent();
    // Pulse: releases the waiters of this moment (one for auto-reset, all for manual) and leaves the
    // event not signalled; with nobody waiting it does nothing.
    void Pulse();

    // True when signalled within the time-out (an auto-reset event is consumed).
    bool Wait(int timeoutMs = kInfinite);
    bool IsSignalled() const;
    std::size_t WaitingThreads() const;  // threads waiting on it right now

    // Waits until any of the events is signalled: returns its index (the lowest index when several are),
    // consuming it if auto-reset; kWaitTimeout when the time-out ran out; kWaitFailed for a bad list.
    static int WaitAny(std::span<Event* const> events, int timeoutMs);

    const std::string& Name() const { return m_name; }
    Reset ResetMode() const { return m_reset; }

    struct Waiter;  // internal

private:
    Event(std::string name, Reset reset, bool signalled);

    std::string m_name;
    Reset m_reset;
    bool m_signalled;
    std::vector<Waiter*> m_waiters;  // threads waiting on this event, in arrival order (global lock)
    friend struct EventAccess;
};

}  // namespace platform
