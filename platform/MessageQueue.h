#pragma once
// A message queue owned by one thread: the stand-in for a window's message loop. Other threads Post
// (fire and forget) or Send (block until the owner handled the message and take its result). A Send on
// the owner's own thread calls the handler directly, as SendMessage does. A thread waiting in Send keeps
// serving the sends made to its own queue, so two owners sending to each other do not deadlock. Once the
// owner has left its loop for good (Quit or destruction), sends fail at once instead of hanging.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// Window-message numbers keep their Windows values, so WM_USER + n means what it always meant.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_USER = 0x0400;

struct Message {
    uint32_t msg = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class MessageQueue {
public:
    using Handler = std::function<intptr_t(const Message&)>;

    // Result of Send when the message could not be delivered (queue stopped, or the time-out ran out).
    static constexpr int kNotDelivered = -1;

    // The calling thread becomes the owner; Attach() hands ownership to another thread before its loop.
    explicit MessageQueue(Handler handler = {});
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    void SetHandler(Handler handler);
    void Attach();  // the calling thread becomes the owner
    bool IsOwnerThread() const;

    // False if the queue has stopped.
    bool Post(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    bool Post(const Message& m) { return Post(m.msg, m.wParam, m.lParam); }

    // Blocks until the owner handled the message. Returns 0 and sets result on delivery, kNotDelivered if
    // the queue stopped (before or while waiting) or the time-out ran out.
    int Send(uint32_t msg, uintptr_t wParam, intptr_t lParam, intptr_t& result);
    int SendTimeout(uint32_t msg, uintptr_t wParam, intptr_t lParam, std::chrono::milliseconds timeout,
                    intptr_t& result);
    intptr_t Send(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);  // kNotDelivered when not
    intptr_t Send(const Message& m) { return Send(m.msg, m.wParam, m.lParam); }

    // The owner's loop. Run() dispatches until Quit() and returns the quit code. Pump() dispatches what
    // is due until the deadline (or until Quit) and returns false once the queue has been quit.
    int Run();
    bool Pump(std::chrono::steady_clock::time_point deadline);
    bool PumpFor(std::chrono::milliseconds duration) {
        return Pump(std::chrono::steady_clock::now() + duration);
    }

    // Ends the loop: pending and later sends fail, posts are dropped. Callable from any thread.
    void Quit(int code = 0);
    bool IsStopped() const;

    // A repeating WM_TIMER (wParam = id) every interval, delivered by the owner's loop. Setting an id
    // again restarts it. False if the interval is not positive or the queue stopped.
    bool SetTimer(uintptr_t id, std::chrono::milliseconds interval);
    void KillTimer(uintptr_t id);

    // Called (on the posting thread, outside the queue's lock) whenever something is queued or a timer
    // is set: a foreign event loop that hosts this queue uses it to schedule a Pump.
    void SetWakeHook(std::function<void()> hook);

    // The queue owned by the calling thread, if any (the one a waiting Send keeps serving).
    static MessageQueue* Current();

private:
    struct PendingSend;
    struct Item {
        Message message;
        std::shared_ptr<PendingSend> reply;  // null for a posted message
    };
    struct Timer {
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };

    bool TakeOne(std::unique_lock<std::mutex>& lock, Item& item, bool sentOnly);
    void Dispatch(Item& item);
    intptr_t Call(const Message& message);
    void Wake();
    bool FireTimers(std::unique_lock<std::mutex>& lock);
    std::chrono::steady_clock::time_point NextTimerDue() const;

    // The queue's lock and wake-up live apart from it and are shared with the sends that wait on this
    // queue: a send completed after its waiter gave up (time-out) and its queue went away still finds them.
    struct Sync {
        std::mutex mutex;
        std::condition_variable wake;
    };
    std::shared_ptr<Sync> m_sync = std::make_shared<Sync>();
    std::mutex& m_mutex = m_sync->mutex;
    std::condition_variable& m_wake = m_sync->wake;
    std::deque<Item> m_items;
    std::map<uintptr_t, Timer> m_timers;
    Handler m_handler;
    std::function<void()> m_wakeHook;
    std::thread::id m_owner;
    bool m_stopped = false;
    int m_quitCode = 0;
};

}  // namespace platform
