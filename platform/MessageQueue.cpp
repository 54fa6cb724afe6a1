/*
 * Queues messages for one owner thread and runs its handler on them, one at a time, with the
 * queue's lock released. Post and Send append items and wake the loop in Pump, which first turns
 * due timers into items, then takes sent items before posted ones. A Send carries a PendingSend
 * that the owner completes after the handler returns, or that Quit completes as undelivered. No
 * thread holds two queue locks at once, which is what lets two owners send to each other.
 */
#include "platform/MessageQueue.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {
// Can still point to a queue that another thread has since attached to, so Current() checks
// ownership before handing it out.
thread_local MessageQueue* t_current = nullptr;
using Clock = std::chrono::steady_clock;
}  // namespace

// One Send in flight. The waiter sleeps on its own queue's condition (so that it can serve sends made to
// it meanwhile) or, when it owns no queue, on the one here.
struct MessageQueue::PendingSend {
    // Set when the waiter owns a queue. Sharing it keeps that queue's mutex and condition alive
    // until the reply is completed.
    std::shared_ptr<Sync> notify;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool delivered = false;
    intptr_t result = 0;

    // The fields are written under the same mutex the waiter holds while testing finished, so the
    // wake-up cannot slip in between its test and its sleep.
    void Complete(intptr_t value, bool ok) {
        std::mutex& m = notify ? notify->mutex : mutex;
        std::condition_variable& cv = notify ? notify->wake : done;
        {
            std::lock_guard<std::mutex> guard(m);
            result = value;
            delivered = ok;
            finished = true;
        }
        cv.notify_all();
    }
};

MessageQueue::MessageQueue(Handler handler) : m_handler(std::move(handler)), m_owner(std::this_thread::get_id()) {
    // The first queue made on a thread stays current; a later one takes over only through Attach
    // or Pump.
    if (!t_current) t_current = this;
}

MessageQueue::~MessageQueue() {
    // Fails the sends still queued, so their threads do not wait for a loop that will not run
    // again.
    Quit(0);
    if (t_current == this) t_current = nullptr;
}

void MessageQueue::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_handler = std::move(handler);
}

void MessageQueue::Attach() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_owner = std::this_thread::get_id();
    }
    t_current = this;
}

bool MessageQueue::IsOwnerThread() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_owner == std::this_thread::get_id();
}

MessageQueue* MessageQueue::Current() {
    if (t_current && t_current->IsOwnerThread()) return t_current;
    return nullptr;
}

bool MessageQueue::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Tested under the lock that guards the push, so nothing can enter after Quit has emptied
        // the queue.
        if (m_stopped) return false;
        m_items.push_back(Item{Message{msg, wParam, lParam}, nullptr});
    }
    // Wake takes the same non-recursive mutex, so the guard above must have been released by now.
    Wake();
    return true;
}

intptr_t MessageQueue::Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    intptr_t result = 0;
    if (Send(msg, wParam, lParam, result) != 0) return kNotDelivered;
    return result;
}

int MessageQueue::Send(uint32_t msg, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
    return SendTimeout(msg, wParam, lParam, std::chrono::milliseconds::max(), result);
}

int MessageQueue::SendTimeout(uint32_t msg, uintptr_t wParam, intptr_t lParam,
                              std::chrono::milliseconds timeout, intptr_t& result) {
    // Queueing here would make the owner wait for itself, so the handler is called directly.
    if (IsOwnerThread()) {
        if (IsStopped()) return kNotDelivered;
        result = Call(Message{msg, wParam, lParam});
        return 0;
    }
    // Adding the maximum duration to the current time would overflow, so an endless wait is kept
    // as a separate case.
    const bool forever = timeout == std::chrono::milliseconds::max();
    const Clock::time_point deadline = forever ? Clock::time_point::max() : Clock::now() + timeout;

    auto pending = std::make_shared<PendingSend>();
    MessageQueue* own = Current();
    if (own) pending->notify = own->m_sync;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_stopped) return kNotDelivered;
        m_items.push_back(Item{Message{msg, wParam, lParam}, pending});
    }
    Wake();

    // Must be the same pair that PendingSend::Complete picks, or the waiter would miss the
    // notification.
    std::mutex& m = own ? own->m_mutex : pending->mutex;
    std::condition_variable& cv = own ? own->m_wake : pending->done;
    std::unique_lock<std::mutex> lock(m);
    while (!pending->finished) {
        Item incoming;
        // Only sends are served while waiting; posts and timers stay for the owner's loop. The
        // lock is dropped for the handler, and finished is tested again afterwards because the
        // reply may have come meanwhile.
        if (own && own->TakeOne(lock, incoming, true)) {
            lock.unlock();
            own->Dispatch(incoming);
            lock.lock();
            continue;
        }
        if (forever) {
            cv.wait(lock);
        } else if (cv.wait_until(lock, deadline) == std::cv_status::timeout && !pending->finished) {
            return kNotDelivered;  // the owner may still handle it later, as with a timed-out send
        }
    }
    // Finished but not delivered means that Quit removed the item before the owner reached it.
    if (!pending->delivered) return kNotDelivered;
    result = pending->result;
    return 0;
}

void MessageQueue::SetWakeHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_wakeHook = std::move(hook);
}

void MessageQueue::Wake() {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Copied under the lock and called without it, so the hook may call back into the queue.
        hook = m_wakeHook;
    }
    m_wake.notify_all();
    if (hook) hook();
}

// The caller must hold the queue's mutex. With post A, send B, post C queued, successive calls
// give B, A, C; with sentOnly they give B and then false.
bool MessageQueue::TakeOne(std::unique_lock<std::mutex>&, Item& item, bool sentOnly) {
    // Sent messages go first, as on the instrument: a blocked sender should not wait behind posts.
    auto it = std::find_if(m_items.begin(), m_items.end(), [](const Item& i) { return i.reply != nullptr; });
    if (it == m_items.end() && !sentOnly) it = m_items.begin();
    if (it == m_items.end()) return false;
    item = std::move(*it);
    m_items.erase(it);
    return true;
}

intptr_t MessageQueue::Call(const Message& message) {
    Handler handler;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Working on a copy lets the handler replace itself through SetHandler while it runs, and
        // lets it post or send without meeting a held lock.
        handler = m_handler;
    }
    return handler ? handler(message) : 0;
}

// Call without any queue lock held: Complete may lock the sender's own queue.
void MessageQueue::Dispatch(Item& item) {
    intptr_t result = Call(item.message);
    if (item.reply) item.reply->Complete(result, true);
}

bool MessageQueue::FireTimers(std::unique_lock<std::mutex>&) {
    const auto now = Clock::now();
    bool fired = false;
    for (auto& entry : m_timers) {
        const auto id = entry.first;
        auto& timer = entry.second;
        if (timer.due > now) continue;
        // One WM_TIMER at a time per id: a slow loop gets one, not a burst.
        bool queued = std::any_of(m_items.begin(), m_items.end(), [&](const Item& i) {
            return i.message.msg == WM_TIMER && i.message.wParam == id && !i.reply;
        });
        if (!queued) m_items.push_back(Item{Message{WM_TIMER, id, 0}, nullptr});
        // Counted from now, not from the old due time: a 100 ms timer due at 1000 but reached at
        // 1350 queues one message and is next due at 1450.
        timer.due = now + timer.interval;
        fired = true;
    }
    return fired;
}

// With no timers this gives the maximum time point, which Pump reads as no limit.
Clock::time_point MessageQueue::NextTimerDue() const {
    Clock::time_point next = Clock::time_point::max();
    for (const auto& [id, timer] : m_timers) next = std::min(next, timer.due);
    return next;
}

bool MessageQueue::Pump(Clock::time_point deadline) {
    if (IsOwnerThread()) t_current = this;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_stopped) return false;
        FireTimers(lock);
        Item item;
        if (TakeOne(lock, item, false)) {
            lock.unlock();
            Dispatch(item);
            lock.lock();
            continue;
        }
        // Tested only once nothing is left to take, so a deadline already past still drains the
        // queue before returning true.
        if (deadline != Clock::time_point::max() && Clock::now() >= deadline) return true;
        // With the deadline 500 ms away and a timer due in 200 ms, the sleep ends at 200 ms so the
        // timer can fire. Posts, new timers and Quit cut it short through m_wake.
        const Clock::time_point wake = std::min(deadline, NextTimerDue());
        if (wake == Clock::time_point::max()) {
            m_wake.wait(lock);
        } else {
            m_wake.wait_until(lock, wake);
        }
    }
}

int MessageQueue::Run() {
    Pump(Clock::time_point::max());
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_quitCode;
}

void MessageQueue::Quit(int code) {
    std::vector<std::shared_ptr<PendingSend>> orphans;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The first code stands: Quit(3) followed by the destructor's Quit(0) leaves 3.
        if (!m_stopped) m_quitCode = code;
        m_stopped = true;
        for (auto& item : m_items) {
            if (item.reply) orphans.push_back(std::move(item.reply));
        }
        m_items.clear();
        m_timers.clear();
    }
    m_wake.notify_all();
    // Completed outside our lock: a waiter's own queue lock must never be taken under ours.
    for (auto& pending : orphans) pending->Complete(0, false);
}

bool MessageQueue::IsStopped() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_stopped;
}

bool MessageQueue::SetTimer(uintptr_t id, std::chrono::milliseconds interval) {
    if (interval.count() <= 0) return false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_stopped) return false;
        m_timers[id] = Timer{interval, Clock::now() + interval};
    }
    // A sleeping Pump has to wake and work out its next due time again.
    Wake();
    return true;
}

void MessageQueue::KillTimer(uintptr_t id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_timers.erase(id);
    // Also removes a tick already queued, so the loop does not deliver it after the kill. Sent
    // items stay, since a thread waits for their reply.
    std::erase_if(m_items, [&](const Item& i) { return i.message.msg == WM_TIMER && i.message.wParam == id && !i.reply; });
}

}  // namespace platform
