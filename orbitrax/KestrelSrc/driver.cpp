/*
 * Turns the spans and tokens of a transport into one stream with push-back, and remembers what was
 * read. Tokens given back are served first, then the rest of the span, then whatever fetch()
 * delivers. Events are queued as they are fetched, and those that cut a message are counted until
 * takeEvent() removes them. Bytes already read stay in the span until it is retired into a ring,
 * so copyHistory() has to join both.
 */
#include "orbitrax/KestrelSrc/driver.h"

#include "orbitrax/KestrelSrc/stubskestrel.h"

#include <algorithm>

namespace kestrel {

void Driver::pushBack(const DriverMsg& t)
{
    if (!kestrelCheck(m_pushed < m_push.size(), "token push-back overflow"))
        return;
    m_push[m_pushed++] = t;
}

DriverMsg Driver::readSlow()
{
    if (m_pushed != 0)
        return m_push[--m_pushed];
    for (;;) {
        if (m_pos < m_end)
            return read();
        retireSpan();
        DriverMsg t = fetch();
        if (t.kind == TOK_DATA)
            continue; // a new span was handed over (or it was empty)
        if (t.kind == TOK_INTERNAL)
            continue;
        if (t.isEvent()) {
            // Queued only on fetch: an event token that peek() gives back is popped from the stack
            // next time and is not queued twice.
            m_events.push_back(t.kind);
            if (!t.discardsMessage())
                continue;
            ++m_cuts;
            return t; // the input ends here for the unit in progress
        }
        return t;
    }
}

bool Driver::readClassToken(const ByteClass& cls, char& out)
{
    const DriverMsg t = read();
    if (!t.isData() || t.isTerminator() || !cls.has(t.byte)) {
        unread(t);
        return false;
    }
    out = static_cast<char>(t.byte);
    return true;
}

int Driver::takeEvent()
{
    if (m_events.empty())
        return 0;
    DriverMsg t;
    t.kind = m_events.front();
    m_events.pop_front();
    // Mirrors the increment in readSlow(), so cutPending() turns false once the last cutting event
    // is taken.
    if (t.discardsMessage())
        --m_cuts;
    return t.kind;
}

void Driver::setSpan(const char* p, size_t n, bool endOnLast)
{
    m_pos = m_begin = m_histFrom = p;
    m_end = p + n;
    m_endOnLast = endOnLast;
}

void Driver::retireSpan()
{
    // The read part of the old span moves into the ring before the subclass drops it.
    if (m_histFrom && m_pos > m_histFrom) {
        size_t n = static_cast<size_t>(m_pos - m_histFrom);
        const char* src = m_histFrom;
        // With 1500 bytes read, src moves on by 476 and the last 1024 fill the ring exactly.
        if (n > kHistory) {
            src += n - kHistory;
            n = kHistory;
        }
        for (size_t i = 0; i < n; ++i)
            m_ring[(m_ringHead + i) % kHistory] = static_cast<char>(src[i] & 0x7F);
        m_ringHead = (m_ringHead + n) % kHistory;
        m_ringCount = std::min(m_ringCount + n, kHistory);
    }
    m_pos = m_end = m_begin = m_histFrom = nullptr;
}

void Driver::clearHistory()
{
    m_ringCount = 0;
    // Bytes of the current span read before this point no longer count as history, though the span
    // itself stays in use.
    m_histFrom = m_pos;
}

std::string Driver::copyHistory(size_t n) const
{
    // Data bytes given back across a piece boundary sit on the stack but were counted as read.
    size_t givenBack = 0;
    for (size_t i = 0; i < m_pushed; ++i)
        givenBack += m_push[i].kind == TOK_DATA ? 1 : 0;
    const size_t inSpan = m_histFrom ? static_cast<size_t>(m_pos - m_histFrom) : 0;
    const size_t available = inSpan + m_ringCount;
    // Asks for the given-back bytes too and cuts them off the end below: for n = 4 with one given
    // back, five are collected and the last is dropped.
    const size_t want = std::min(n + givenBack, available);
    std::string out;
    out.reserve(want);
    const size_t fromRing = want > inSpan ? want - inSpan : 0;
    for (size_t i = 0; i < fromRing; ++i)
        out.push_back(m_ring[(m_ringHead + kHistory - fromRing + i) % kHistory]);
    for (const char* q = m_pos - (want - fromRing); q < m_pos; ++q)
        out.push_back(static_cast<char>(*q & 0x7F));
    out.resize(out.size() - std::min(givenBack, out.size()));
    if (out.size() > n)
        out.erase(0, out.size() - n);
    return out;
}

} // namespace kestrel
