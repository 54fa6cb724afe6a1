#pragma once
// An IEEE 488.2 / SCPI status register: event, condition, enable and the two transition filters;
// its summary drives one bit of a parent register.
#include <cstdint>

namespace kestrel {

class StatusRegister {
public:
    static constexpr uint16_t kMask = 0x7FFF; // bit 15 is never set

    void setParent(StatusRegister* parent, int bit)
    {
        m_parent = parent;
        m_parentBit = bit;
    }
    void setBit(int b);
    void clearBit(int b);
    void clear();
    uint16_t event() const { return m_event; }
    uint16_t condition() const { return m_condition; }
    uint16_t enable() const { return m_enable; }
    void setEnable(uint16_t mask);
    uint16_t setFilter() const { return m_setFilter; }
    uint16_t clearFilter() const { return m_clearFilter; }
    void setFilters(uint16_t setF, uint16_t clearF)
    {
        m_setFilter = setF & kMask;
        m_clearFilter = clearF & kMask;
    }

private:
    void updateSummary();

    uint16_t m_event = 0;
    uint16_t m_condition = 0;
    uint16_t m_enable = kMask;
    uint16_t m_setFilter = kMask;
    uint16_t m_clearFilter = kMask;
    StatusRegister* m_parent = nullptr;
    int m_parentBit = 0;
};

} // namespace kestrel
