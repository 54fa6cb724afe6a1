#pragma once
// A bounded first-in first-out queue of transport items between the socket threads and the parser.
// It holds at most 256 items; a put into a full queue waits until there is room or the halt event is
// set. Its not-empty and not-full events are manual-reset and follow the fill level, so that a reader
// can wait on several queues and the halt event at once (platform::Event::WaitAny).
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Event.h"

namespace orbitrax {

// Item kinds are the parser's token kinds (drivermsg.h) where they cross into the parser.
enum IpItemKind : int {
    IP_RESPONSE = 0,    // output: response bytes
    IP_MESSAGE = 2,     // input: one received program message
    IP_INTERRUPTED = 5, // control: query errors of Mepe
    IP_UNTERMINATED = 6,
    IP_DEADLOCKED = 8,
    IP_HALT = 10,       // input: the driver is closing
    IP_EVENT = 12,      // output, then control: a driver event with a value
    IP_NEW_MESSAGE = 13, // output: a new program message starts (no action)
    IP_END_RESPONSE = 14, // output: end of a response, send the TX terminator
};

struct IpItem {
    int kind = IP_RESPONSE;
    int flag = 0; // output: the query-error epoch the response belongs to
    // The connection the item belongs to: a client's responses are never sent to the next client.
    unsigned connection = 0;
    std::string data;
};

class Ipqueue {
public:
    static constexpr size_t kCapacity = 256;

    Ipqueue();
    Ipqueue(const Ipqueue&) = delete;
    Ipqueue& operator=(const Ipqueue&) = delete;

    // Appends; waits while the queue is full. False (nothing put) when halt was set first.
    bool Put(IpItem item, platform::Event* halt);
    // Takes the oldest item without waiting; false when empty.
    bool TryTake(IpItem& out);
    bool Full() const;
    bool Empty() const;
    size_t Size() const;
    void Clear();

    platform::Event& NotEmpty() { return *m_notEmpty; }
    platform::Event& NotFull() { return *m_notFull; }

private:
    void UpdateEventsLocked();

    mutable std::mutex m_mutex;
    std::deque<IpItem> m_items;
    std::shared_ptr<platform::Event> m_notEmpty;
    std::shared_ptr<platform::Event> m_notFull;
};

} // namespace orbitrax
