#pragma once
// Cuts a received byte stream into program messages: at the receive terminator (which is not kept), or
// after 1024 bytes without one. An empty message (two terminators in a row) is not delivered. What is
// left without a terminator belongs to its connection: Drop() forgets it when the client goes.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orbitrax {

class MessageCutter {
public:
    static constexpr size_t kMaxMessage = 1024;

    // Called with each complete message; the string may be moved from.
    using Deliver = std::function<void(std::string& message)>;

    explicit MessageCutter(Deliver deliver) : m_deliver(std::move(deliver)) { m_message.reserve(kMaxMessage); }

    void Feed(std::string_view bytes, char terminator);
    void Drop() { m_message.clear(); }
    size_t Pending() const { return m_message.size(); }

private:
    Deliver m_deliver;
    std::string m_message;
};

} // namespace orbitrax
