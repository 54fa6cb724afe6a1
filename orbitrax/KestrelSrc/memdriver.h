#pragma once
// In-memory driver: messages and tokens are queued up front, responses are collected. Tests, the
// fuzz target and the benchmark drive the command processor through it exactly as a transport does
// (whole messages handed over as spans, then the end-of-message token).
#include "orbitrax/KestrelSrc/driver.h"

#include <string>
#include <vector>

namespace kestrel {

class MemDriver : public Driver {
public:
    // Bytes of the current message (no boundary yet).
    void feed(std::string_view bytes, bool endOnLast = false);
    // The message boundary (token kind 2).
    void endMessage() { feedToken(TOK_EOM); }
    void feedMessage(std::string_view bytes)
    {
        feed(bytes);
        endMessage();
    }
    void feedToken(uint8_t kind, int value = 0);
    // Plays the input again from the start (benchmarks).
    void rewind() { m_next = 0; }
    void clearInput();

    // Each ended response, without terminator.
    std::vector<std::string> responses;
    std::string pending; // written but not yet ended
    int validQueries = 0;
    int eomParsed = 0;
    int newMessages = 0;
    int outputEnabled = 0;
    int statusNotes = 0;
    bool keepResponses = true; // off in benchmarks: responses are counted, not kept
    long responseCount = 0;

    // Output stops from a query-error event until the processor passes it again, as a transport
    // that posted the event would do.
    bool suppressed = false;

    void write(const char* p, size_t n) override
    {
        if (!suppressed)
            pending.append(p, n);
    }
    void writeChar(char c) override
    {
        if (!suppressed)
            pending.push_back(c);
    }
    void endResponse() override;
    void newMessage() override { ++newMessages; }
    void reportValidQuery() override { ++validQueries; }
    void reportEomParsed() override { ++eomParsed; }
    void enableOutput() override
    {
        ++outputEnabled;
        suppressed = false;
    }
    void statusChanged(int, int) override { ++statusNotes; }

protected:
    DriverMsg fetch() override;

private:
    struct Item {
        uint8_t kind;
        int value;
        bool endOnLast;
        std::string bytes;
    };
    std::vector<Item> m_items;
    size_t m_next = 0;
};

} // namespace kestrel
