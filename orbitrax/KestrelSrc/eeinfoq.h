#pragma once
// The error/event queue: a ring of 100 records. A full queue keeps its oldest 99 records and ends in
// "Queue overflow" (SCPI 1999 vol. 2, 21.8.2).
#include "orbitrax/KestrelSrc/eeinfo.h"

#include <array>

namespace kestrel {

class ErrorQueue {
public:
    static constexpr size_t kCapacity = 100;

    void add(const ErrorInfo& e);
    // The oldest record; an empty queue yields code 0 with no text.
    ErrorInfo take();
    size_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }
    void clear() { m_read = m_write = m_count = 0; }

private:
    std::array<ErrorInfo, kCapacity> m_ring{};
    size_t m_read = 0;
    size_t m_write = 0;
    size_t m_count = 0;
};

} // namespace kestrel
