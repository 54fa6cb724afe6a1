#pragma once
// The abstract input/output of the command processor. Input arrives as tokens; a transport hands
// message bytes over as spans, which the processor reads inline without a call per byte.
#include "orbitrax/KestrelSrc/drivermsg.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace kestrel {

// A set of 7-bit byte values (a character class of the grammar).
class ByteClass {
public:
    template <typename Pred>
    static constexpr ByteClass of(Pred pred)
    {
        ByteClass c;
        for (int b = 0; b < 128; ++b)
            if (pred(b))
                c.m_bits[b >> 6] |= uint64_t{1} << (b & 63);
        return c;
    }
    constexpr bool has(uint8_t b) const { return b < 128 && ((m_bits[b >> 6] >> (b & 63)) & 1) != 0; }

private:
    uint64_t m_bits[2] = {0, 0};
};

class Driver {
public:
    virtual ~Driver() = default;

    // Next token (blocking in a real transport). Driver events (kinds 3 to 9) are kept aside and
    // read with takeEvent() at unit boundaries. An event that discards the rest of its message also
    // stands in the stream where it came, as a token of its own kind: not data, so every item and
    // header ends there instead of joining the bytes on both sides of it. The other events come from
    // the output side whenever the transport has them and do not cut the input.
    DriverMsg read()
    {
        if (m_pushed == 0 && m_pos < m_end) {
            DriverMsg t;
            t.kind = TOK_DATA;
            t.byte = static_cast<uint8_t>(*m_pos & 0x7F);
            t.end = (m_endOnLast && m_pos + 1 == m_end) ? END_SET : END_NONE;
            ++m_pos;
            return t;
        }
        return readSlow();
    }
    DriverMsg peek()
    {
        DriverMsg t = read();
        unread(t);
        return t;
    }
    // Gives back the token just read (several may be given back in reverse order).
    void unread(const DriverMsg& t)
    {
        // A data byte that came from the span just steps back; anything else goes on the stack.
        if (m_pushed == 0 && t.kind == TOK_DATA && m_pos > m_begin) {
            --m_pos;
            return;
        }
        pushBack(t);
    }

    // Reads a block of data bytes of one class into out, at most max; stops before the first token
    // that is not such a byte (or is a message terminator). Returns the count read.
    size_t readClass(const ByteClass& cls, char* out, size_t max)
    {
        size_t n = 0;
        while (n < max) {
            // Straight from the span; the last byte of a span that carries END goes the token way.
            const char* stop = m_endOnLast && m_end ? m_end - 1 : m_end;
            while (n < max && m_pushed == 0 && m_pos < stop) {
                const uint8_t b = static_cast<uint8_t>(*m_pos & 0x7F);
                if (!cls.has(b) || b == '\n')
                    return n;
                out[n++] = static_cast<char>(b);
                ++m_pos;
            }
            if (n == max || !readClassToken(cls, out[n]))
                break;
            ++n;
        }
        return n;
    }

    // Pending driver event kind, or 0. Every event is kept, however many arrive before the
    // processor reaches a unit boundary.
    int takeEvent();
    bool eventPending() const { return !m_events.empty(); }
    // An event that discards the rest of the message has been read and not yet taken: the unit in
    // progress was cut by it.
    bool cutPending() const { return m_cuts != 0; }

    // Input history of the current message (the last 1024 bytes).
    void clearHistory();
    std::string copyHistory(size_t n) const;

    // Response side.
    virtual void write(const char* p, size_t n) = 0;
    void write(std::string_view s) { write(s.data(), s.size()); }
    virtual void writeChar(char c) { write(&c, 1); }
    virtual void endResponse() = 0;
    virtual void newMessage() {}
    virtual void reportValidQuery() {}
    virtual void reportEomParsed() {}
    virtual void enableOutput() {}
    virtual void statusChanged(int /*statusByte*/, int /*serviceEnable*/) {}

protected:
    // Slow path: called when the span is used up; a transport may block here. Returns the next
    // token (end of message, closing, a driver event, an internal item), or TOK_DATA after handing
    // over a new span with setSpan() (its first byte is then read from the span). Events are kept
    // aside for takeEvent(); internal items (kind 12) are dropped.
    virtual DriverMsg fetch() = 0;
    // The bytes stay owned by the subclass and must stay valid until the next fetch().
    void setSpan(const char* p, size_t n, bool endOnLast);

private:
    DriverMsg readSlow();
    // One byte of the class through the token path (pieces, push-back, END), or false.
    bool readClassToken(const ByteClass& cls, char& out);
    void pushBack(const DriverMsg& t);
    void retireSpan();

    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    const char* m_begin = nullptr;   // start of the unread-able part of the span
    const char* m_histFrom = nullptr; // history part of the current span starts here
    bool m_endOnLast = false;

    std::array<DriverMsg, 8> m_push{};
    size_t m_pushed = 0;
    std::deque<uint8_t> m_events;
    size_t m_cuts = 0; // events in m_events that discard the rest of the message

    static constexpr size_t kHistory = 1024;
    std::array<char, kHistory> m_ring{};
    size_t m_ringHead = 0; // next write index
    size_t m_ringCount = 0;
};

} // namespace kestrel
