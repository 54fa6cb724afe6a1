#pragma once
// A fixed-size byte ring: the model of one of the board's FIFOs.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace hwsim {

class ByteFifo {
public:
    // The storage is left uninitialised, so that a board that never streams never touches its pages.
    explicit ByteFifo(std::size_t capacity) : m_data(new uint8_t[capacity]), m_capacity(capacity) {}

    std::size_t Capacity() const { return m_capacity; }
    std::size_t Size() const { return m_size; }
    std::size_t Free() const { return m_capacity - m_size; }
    void Clear() { m_head = m_size = 0; }

    // Stores as much as fits; returns how much that was.
    std::size_t Push(const uint8_t* data, std::size_t size) {
        size = std::min(size, Free());
        std::size_t tail = (m_head + m_size) % m_capacity;
        std::size_t first = std::min(size, m_capacity - tail);
        std::memcpy(m_data.get() + tail, data, first);
        std::memcpy(m_data.get(), data + first, size - first);
        m_size += size;
        return size;
    }

    // Hands up to `size` bytes to sink(const uint8_t*, size_t) in order, in at most two pieces.
    template <class Sink>
    std::size_t Pop(std::size_t size, Sink&& sink) {
        size = std::min(size, m_size);
        std::size_t first = std::min(size, m_capacity - m_head);
        if (first)
            sink(m_data.get() + m_head, first);
        if (size > first)
            sink(m_data.get(), size - first);
        m_head = (m_head + size) % m_capacity;
        m_size -= size;
        return size;
    }

private:
    std::unique_ptr<uint8_t[]> m_data;
    std::size_t m_capacity;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};

}  // namespace hwsim
