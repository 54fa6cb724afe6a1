#pragma once
// A fixed-size byte ring: the model of one of the board's FIFOs.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hwsim {

class ByteFifo {
public:
    explicit ByteFifo(std::size_t capacity) : m_data(capacity) {}

    std::size_t Capacity() const { return m_data.size(); }
    std::size_t Size() const { return m_size; }
    std::size_t Free() const { return m_data.size() - m_size; }
    void Clear() { m_head = m_size = 0; }

    // Stores as much as fits; returns how much that was.
    std::size_t Push(const uint8_t* data, std::size_t size) {
        size = std::min(size, Free());
        std::size_t tail = (m_head + m_size) % m_data.size();
        std::size_t first = std::min(size, m_data.size() - tail);
        std::memcpy(m_data.data() + tail, data, first);
        std::memcpy(m_data.data(), data + first, size - first);
        m_size += size;
        return size;
    }

    // Hands up to `size` bytes to sink(const uint8_t*, size_t) in order, in at most two pieces.
    template <class Sink>
    std::size_t Pop(std::size_t size, Sink&& sink) {
        size = std::min(size, m_size);
        std::size_t first = std::min(size, m_data.size() - m_head);
        if (first)
            sink(m_data.data() + m_head, first);
        if (size > first)
            sink(m_data.data(), size - first);
        m_head = (m_head + size) % m_data.size();
        m_size -= size;
        return size;
    }

private:
    std::vector<uint8_t> m_data;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};

}  // namespace hwsim
