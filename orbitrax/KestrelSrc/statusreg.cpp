/*
 * Changes the bits of one status register and passes its summary on to the parent. Each change
 * ends in updateSummary(), which sets or clears one parent bit; the parent does the same in turn,
 * so a change climbs until it reaches a register without a parent or one that is its own.
 */
#include "orbitrax/KestrelSrc/statusreg.h"

namespace kestrel {

void StatusRegister::setBit(int b)
{
    if (b < 0 || b > 14)
        return;
    const uint16_t m = static_cast<uint16_t>(1u << b);
    m_event |= m;
    // The event bit is set regardless; the filter decides only about the condition.
    if (m_setFilter & m)
        m_condition |= m;
    updateSummary();
}

void StatusRegister::clearBit(int b)
{
    if (b < 0 || b > 14)
        return;
    const uint16_t m = static_cast<uint16_t>(1u << b);
    m_event &= static_cast<uint16_t>(~m);
    if (m_clearFilter & m)
        m_condition &= static_cast<uint16_t>(~m);
    updateSummary();
}

void StatusRegister::clear()
{
    m_event = m_condition = 0;
    updateSummary();
}

void StatusRegister::setEnable(uint16_t mask)
{
    m_enable = mask & kMask;
    updateSummary();
}

void StatusRegister::updateSummary()
{
    if (!m_parent)
        return;
    const bool on = (m_enable & m_condition) != 0;
    // Going through setBit() here would call updateSummary() again without end.
    if (m_parent == this) {
        // The Status Byte's own summary (MSS, bit 6): written directly, the enable never holds bit 6.
        const uint16_t m = static_cast<uint16_t>(1u << m_parentBit);
        if (on) {
            m_event |= m;
            m_condition |= m;
        } else {
            m_event &= static_cast<uint16_t>(~m);
            m_condition &= static_cast<uint16_t>(~m);
        }
        return;
    }
    if (on)
        m_parent->setBit(m_parentBit);
    else
        m_parent->clearBit(m_parentBit);
}

} // namespace kestrel
