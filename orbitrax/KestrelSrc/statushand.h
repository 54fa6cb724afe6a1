#pragma once
// The IEEE 488.2 status system of one run of the remote subsystem: QUEStionable, OPERation,
// Standard Event Status, the Status Byte, the error queue and its filter. One lock serialises every
// operation, because the receive thread and the remote error reports reach it from other threads.
#include "orbitrax/KestrelSrc/eeinfoq.h"
#include "orbitrax/KestrelSrc/intset.h"
#include "orbitrax/KestrelSrc/statusreg.h"

#include <mutex>

namespace kestrel {

class Driver;

enum StatusIndex { REG_QUES = 0, REG_OPER = 1, REG_ESR = 2, REG_STB = 3 };

// Status Byte bits.
enum { STB_EAV = 2, STB_QUES = 3, STB_ESB = 5, STB_MSS = 6, STB_OPER = 7 };
// Standard Event Status bits.
enum { ESR_OPC = 0, ESR_RQC = 1, ESR_QYE = 2, ESR_DDE = 3, ESR_EXE = 4, ESR_CME = 5, ESR_URQ = 6, ESR_PON = 7 };

class StatusHandler {
public:
    StatusHandler();

    // Told the new status byte and service-request enable after an operation changed either.
    void attach(Driver* d);

    // Classifies the code into a Standard Event Status bit and queues it when the filter holds it.
    void report(const ErrorInfo& e);
    size_t queueCount();
    ErrorInfo takeOldest();

    void setBit(int reg, int bit);
    // Reading the Standard Event Status register clears it.
    int readEvent(int reg);
    int readEnable(int reg);
    void setEnable(int reg, int mask);
    int readCondition(int reg);

    void clearStatus(); // *CLS
    void preset();      // :STATus:PRESet

    IntSet queueFilter();
    int addToFilter(int lo, int hi);

    // Standard Event Status bit of a code, or -1 (IEEE 488.2 11.5.1, SCPI 21.8).
    static int esrBitOf(int code);

private:
    bool validReg(int reg) const { return reg >= 0 && reg <= 3; }
    void updateQueueBit();
    void notifyLocked();

    std::mutex m_lock;
    StatusRegister m_reg[4];
    ErrorQueue m_queue;
    IntSet m_filter;
    Driver* m_driver = nullptr;
    bool m_stbChanged = false;
    bool m_sreChanged = false;
    uint16_t m_lastStb = 0;
};

} // namespace kestrel
