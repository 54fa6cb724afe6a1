/*
 * Keeps the unfinished message between Feed calls and delivers synchronously.
 */
#include "orbitrax/Remote/NetworkDriver/MessageCutter.h"

namespace orbitrax {

void MessageCutter::Feed(std::string_view bytes, char terminator)
{
    for (const char b : bytes) {
        if (b == terminator) {
            if (!m_message.empty()) {
                m_deliver(m_message);
                m_message.clear();
            }
            continue;
        }
        m_message.push_back(b);
        // 1025 bytes before a terminator arrive as 1024 and 1; after exactly 1024, the terminator
        // adds nothing.
        if (m_message.size() >= kMaxMessage) {
            m_deliver(m_message);
            m_message.clear();
        }
    }
}

} // namespace orbitrax
