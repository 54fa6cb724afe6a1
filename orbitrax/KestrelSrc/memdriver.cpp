/*
 * Replays queued items one per fetch and gathers written text until the response ends.
 * Interrupted, unterminated and deadlocked tokens drop the pending text and mute output until
 * enableOutput is called.
 */
#include "orbitrax/KestrelSrc/memdriver.h"

namespace kestrel {

void MemDriver::feed(std::string_view bytes, bool endOnLast)
{
    if (!bytes.empty())
        m_items.push_back(Item{TOK_DATA, 0, endOnLast, std::string(bytes)});
}

void MemDriver::feedToken(uint8_t kind, int value)
{
    m_items.push_back(Item{kind, value, false, {}});
}

void MemDriver::clearInput()
{
    m_items.clear();
    m_next = 0;
}

void MemDriver::endResponse()
{
    // A muted response is neither counted nor kept.
    if (suppressed) {
        pending.clear();
        return;
    }
    ++responseCount;
    if (keepResponses)
        responses.push_back(pending);
    pending.clear();
}

DriverMsg MemDriver::fetch()
{
    DriverMsg t;
    if (m_next >= m_items.size()) {
        t.kind = TOK_CLOSE; // input used up: the processor stops
        return t;
    }
    const Item& it = m_items[m_next++];
    t.kind = it.kind;
    t.value = it.value;
    if (it.kind == TOK_INTERRUPTED || it.kind == TOK_UNTERMINATED || it.kind == TOK_DEADLOCKED) {
        suppressed = true;
        pending.clear();
    }
    // Passes a pointer into the queued item, not a copy; feeding or clearing input may move or
    // free those bytes.
    if (it.kind == TOK_DATA)
        setSpan(it.bytes.data(), it.bytes.size(), it.endOnLast);
    return t;
}

} // namespace kestrel
