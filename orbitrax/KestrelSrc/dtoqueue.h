#pragma once
// The response data of one program message (IEEE 488.2 8.4): units' responses joined by ';', data
// elements by ','. Nothing may follow arbitrary ASCII data in the same message.
#include "orbitrax/KestrelSrc/dtolist.h"

#include <string>

namespace kestrel {

class DtoQueue {
public:
    void startMessage()
    {
        m_started = false;
        m_arbSent = false;
        m_text.clear();
    }
    // Formats one query's response after what this message already holds. Returns 0, or -1 with
    // err set (-440, or a data object's own error); nothing is added on failure.
    int add(const DtoList& response, ErrorInfo& err);
    // Bytes formatted and not yet handed to the driver.
    std::string& text() { return m_text; }
    bool started() const { return m_started; }
    // After a query error the transport dropped the output; the next response starts afresh.
    void clearStarted() { m_started = false; }

private:
    std::string m_text;
    bool m_started = false;
    bool m_arbSent = false;
};

} // namespace kestrel
