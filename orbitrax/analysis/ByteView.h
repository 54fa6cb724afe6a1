#pragma once
// Bounds-checked reads over a byte span: a read past the end yields zero and sets a sticky flag,
// so the table readers need no length arithmetic of their own and check once at the end.

#include <cstddef>
#include <cstdint>

namespace orbitrax::analysis {

class ByteView {
public:
    ByteView(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t size() const { return m_size; }
    bool overrun() const { return m_overrun; }
    bool has(size_t pos, size_t count) const { return pos <= m_size && count <= m_size - pos; }

    uint8_t u8(size_t pos) const {
        if (pos >= m_size) {
            m_overrun = true;
            return 0;
        }
        return m_data[pos];
    }
    uint16_t u16(size_t pos) const { return uint16_t(u8(pos) << 8 | u8(pos + 1)); }
    uint32_t u32(size_t pos) const { return uint32_t(u16(pos)) << 16 | u16(pos + 2); }
    uint16_t pid(size_t pos) const { return u16(pos) & 0x1FFF; }
    uint16_t len12(size_t pos) const { return u16(pos) & 0x0FFF; }

    // Big-endian bit field: `bits` (<= 32) bits starting `bitPos` bits after the first byte's MSB.
    uint32_t bitsAt(size_t bitPos, unsigned bits) const {
        uint32_t v = 0;
        for (unsigned i = 0; i < bits; ++i) {
            const size_t b = bitPos + i;
            v = v << 1 | ((u8(b >> 3) >> (7 - (b & 7))) & 1u);
        }
        return v;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    mutable bool m_overrun = false;
};

}  // namespace orbitrax::analysis
