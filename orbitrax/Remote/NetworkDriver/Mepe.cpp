/*
 * Follows the exchange of messages and responses as a state machine and reports when its order is
 * broken. Each event first updates the flags, then may move the state and yield an action, which
 * tokenOf() turns into a number. A plain query runs NEW_DATA, VALID_QUERY, EOM_PARSED, RMT_SENT
 * and passes through READ_NOBRQ, QUERY and RESPONSE to DONE.
 */
#include "orbitrax/Remote/NetworkDriver/Mepe.h"

namespace orbitrax {

int Mepe::event(int ev)
{
    std::lock_guard<std::mutex> g(m_lock);
    return eventLocked(ev);
}

// The caller must already hold m_lock.
int Mepe::eventLocked(int ev)
{
    // Flags first: they record what happened whatever the state.
    switch (ev) {
    case NEW_DATA: m_brq = false; break;
    case GETCH_BLOCKED: m_blocked = true; break;
    case RF_BLOCKED: m_rfBlocked = true; break;
    case BRQ: m_brq = true; break;
    case IB_OVERFLOW: m_overflow = true; break;
    case RMT_SENT: m_brq = false; break;
    // Resets from whatever state and skips the transitions below.
    case DEVCLR:
        m_state = IDLE;
        m_brq = m_blocked = m_rfBlocked = m_overflow = false;
        return NONE;
    default: break;
    }

    auto go = [this](int next, int action) {
        m_state = next;
        // These two actions use up the pending BRQ. DEADLOCK keeps it, because leaving DEADLOCKED
        // depends on it.
        if (action == UNTERMINATED || action == INTERRUPTED)
            m_brq = false;
        return action;
    };

    switch (m_state) {
    case IDLE:
    case DONE:
        if (ev == NEW_DATA)
            return go(READ_NOBRQ, NONE);
        break;
    case READ_NOBRQ:
        if (ev == VALID_QUERY)
            return go(QUERY, NONE);
        if (ev == EOM_PARSED)
            return go(IDLE, NONE);
        if (ev == BRQ)
            return m_blocked ? go(DONE, UNTERMINATED) : go(READ_BRQ, NONE);
        break;
    case READ_BRQ:
        if (ev == NEW_DATA || ev == GETCH_BLOCKED)
            return go(DONE, UNTERMINATED);
        if (ev == VALID_QUERY)
            return go(SEND, NONE);
        break;
    case SEND:
        // New input has arrived before the response was sent.
        if (ev == NEW_DATA)
            return go(READ_NOBRQ, INTERRUPTED);
        if (ev == GETCH_BLOCKED)
            return go(DONE, UNTERMINATED);
        if (ev == EOM_PARSED)
            return go(RESPONSE, NONE);
        break;
    case QUERY:
        if (ev == EOM_PARSED)
            return go(RESPONSE, NONE);
        // A deadlock needs both conditions, in either order. The flag of the earlier one is
        // remembered, so RF_BLOCKED followed by IB_OVERFLOW ends here as well.
        if (ev == RF_BLOCKED && m_overflow)
            return go(DEADLOCKED, DEADLOCK);
        if (ev == IB_OVERFLOW && m_rfBlocked)
            return go(DEADLOCKED, DEADLOCK);
        if (ev == BRQ)
            return m_blocked ? go(DONE, UNTERMINATED) : go(SEND, NONE);
        break;
    case RESPONSE:
        if (ev == NEW_DATA)
            return go(READ_NOBRQ, INTERRUPTED);
        if (ev == RMT_SENT)
            return go(DONE, NONE);
        break;
    case DEADLOCKED:
        if (ev == EOM_PARSED)
            return go(m_brq ? DONE : IDLE, NONE);
        break;
    default: break;
    }
    // An event without a transition leaves the state alone, though its flag has been recorded.
    return NONE;
}

int Mepe::state() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_state;
}

bool Mepe::brqPending() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_brq;
}

bool Mepe::blocked() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_blocked;
}

bool Mepe::rfBlocked() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_rfBlocked;
}

bool Mepe::overflow() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_overflow;
}

int Mepe::tokenOf(int action)
{
    switch (action) {
    case INTERRUPTED: return 5;
    case UNTERMINATED: return 6;
    case DEADLOCK: return 8;
    default: return 0;
    }
}

} // namespace orbitrax
