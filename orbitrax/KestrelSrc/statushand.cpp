/*
 * Keeps the status registers, the error queue and its filter in step under one lock. An error
 * report or a register change moves up through the parent links into the Status Byte, and each
 * operation that can alter that byte ends in notifyLocked(), which tells the driver.
 */
#include "orbitrax/KestrelSrc/statushand.h"

#include "orbitrax/KestrelSrc/driver.h"

namespace kestrel {

StatusHandler::StatusHandler()
{
    m_reg[REG_QUES].setParent(&m_reg[REG_STB], STB_QUES);
    m_reg[REG_OPER].setParent(&m_reg[REG_STB], STB_OPER);
    m_reg[REG_ESR].setParent(&m_reg[REG_STB], STB_ESB);
    // The Status Byte is its own parent, which makes its summary land in its own bit 6.
    m_reg[REG_STB].setParent(&m_reg[REG_STB], STB_MSS);
    // Registers start with all bits enabled; here that would raise bit 6 before any *SRE.
    m_reg[REG_STB].setEnable(0);
    m_filter.add(-499, -100);
}

void StatusHandler::attach(Driver* d)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_driver = d;
}

int StatusHandler::esrBitOf(int code)
{
    if (code == -350 || code > -100 || code < -899)
        return -1;
    static constexpr int kBits[] = {ESR_CME, ESR_EXE, ESR_DDE, ESR_QYE, ESR_PON, ESR_URQ, ESR_RQC, ESR_OPC};
    // The hundreds digit picks the entry: -222 gives index 1, ESR_EXE, and -410 gives index 3,
    // ESR_QYE.
    return kBits[(-code) / 100 - 1];
}

void StatusHandler::report(const ErrorInfo& e)
{
    std::lock_guard<std::mutex> g(m_lock);
    const int bit = esrBitOf(e.code);
    // The event bit and the queue are independent: a code outside the filter still sets its bit.
    // With *SRE 32 and a clear Status Byte, -113 gives 32 + 64 + 4 = 100.
    if (bit >= 0)
        m_reg[REG_ESR].setBit(bit);
    if (m_filter.contains(e.code)) {
        m_queue.add(e);
        updateQueueBit();
    }
    notifyLocked();
}

size_t StatusHandler::queueCount()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_queue.count();
}

ErrorInfo StatusHandler::takeOldest()
{
    std::lock_guard<std::mutex> g(m_lock);
    ErrorInfo e = m_queue.take();
    updateQueueBit();
    notifyLocked();
    return e;
}

void StatusHandler::setBit(int reg, int bit)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!validReg(reg) || (reg == REG_STB && bit == STB_MSS))
        return; // MSS follows the summary only
    m_reg[reg].setBit(bit);
    notifyLocked();
}

int StatusHandler::readEvent(int reg)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!validReg(reg))
        return 0;
    // Taken before the clear below, which would leave nothing to return.
    const int v = m_reg[reg].event();
    if (reg == REG_ESR) {
        m_reg[REG_ESR].clear();
        notifyLocked();
    }
    return v;
}

int StatusHandler::readEnable(int reg)
{
    std::lock_guard<std::mutex> g(m_lock);
    return validReg(reg) ? m_reg[reg].enable() : 0;
}

int StatusHandler::readCondition(int reg)
{
    std::lock_guard<std::mutex> g(m_lock);
    return validReg(reg) ? m_reg[reg].condition() : 0;
}

void StatusHandler::setEnable(int reg, int mask)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!validReg(reg))
        return;
    uint16_t m = static_cast<uint16_t>(mask) & StatusRegister::kMask;
    if (reg == REG_STB) {
        m &= static_cast<uint16_t>(~(1u << STB_MSS));
        // Forces a notification even if the Status Byte stays the same, since the driver is given
        // this mask too.
        m_sreChanged = true;
    }
    m_reg[reg].setEnable(m);
    notifyLocked();
}

void StatusHandler::clearStatus()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_queue.clear();
    updateQueueBit();
    // Enable masks and filters survive; only event and condition bits go.
    for (int r : {REG_QUES, REG_OPER, REG_STB, REG_ESR})
        m_reg[r].clear();
    notifyLocked();
}

void StatusHandler::preset()
{
    std::lock_guard<std::mutex> g(m_lock);
    for (int r : {REG_OPER, REG_QUES}) {
        m_reg[r].setFilters(StatusRegister::kMask, 0);
        // Also updates the summary, so both registers' bits in the Status Byte drop.
        m_reg[r].setEnable(0);
    }
    m_filter.clear();
    m_filter.add(-499, -100);
    notifyLocked();
}

IntSet StatusHandler::queueFilter()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_filter;
}

int StatusHandler::addToFilter(int lo, int hi)
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_filter.add(lo, hi);
}

void StatusHandler::updateQueueBit()
{
    if (m_queue.empty())
        m_reg[REG_STB].clearBit(STB_EAV);
    else
        m_reg[REG_STB].setBit(STB_EAV);
}

void StatusHandler::notifyLocked()
{
    const uint16_t stb = m_reg[REG_STB].event();
    if (stb != m_lastStb) {
        m_lastStb = stb;
        m_stbChanged = true;
    }
    // The driver is called with m_lock held, and the mutex is not recursive, so statusChanged()
    // must not call back into this object.
    if ((m_stbChanged || m_sreChanged) && m_driver)
        m_driver->statusChanged(stb, m_reg[REG_STB].enable());
    m_stbChanged = m_sreChanged = false;
}

} // namespace kestrel
