#pragma once
// Message exchange protocol engine (IEEE 488.2 6.1 and 6.3): tracks the exchange of program and
// response messages and answers each transport event with an action. Events may come from any
// transport thread; the engine carries its own lock.
#include <mutex>

namespace orbitrax {

class Mepe {
public:
    enum State { IDLE = 0, READ_NOBRQ = 1, READ_BRQ = 2, SEND = 3, QUERY = 4, RESPONSE = 5, DONE = 6, DEADLOCKED = 7 };
    enum Event {
        NEW_DATA = 0,
        GETCH_BLOCKED = 1,
        VALID_QUERY = 2,
        EOM_PARSED = 3,
        RF_BLOCKED = 4,
        BRQ = 5,
        RMT_SENT = 6,
        IB_OVERFLOW = 7,
        DEVCLR = 8,
    };
    enum Action { NONE = 0, UNTERMINATED = 1, INTERRUPTED = 2, DEADLOCK = 3 };

    // Applies the event; returns the action the transport must take.
    int event(int ev);

    int state() const;
    bool brqPending() const;
    bool blocked() const;
    bool rfBlocked() const;
    bool overflow() const;

    // The parser token kind that an action posts (interrupted 5, unterminated 6, deadlocked 8), or 0.
    static int tokenOf(int action);

private:
    int eventLocked(int ev);

    mutable std::mutex m_lock;
    int m_state = IDLE;
    bool m_brq = false;
    bool m_blocked = false;
    bool m_rfBlocked = false;
    bool m_overflow = false;
};

} // namespace orbitrax
