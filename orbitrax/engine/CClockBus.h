#pragma once
// What the clock programming needs of the board: 32-bit writes and reads of main-board registers and a
// pause while a synthesiser settles. The card library stands behind it in the program; tests put a
// recorder or the board's decoder behind it and wait in no time.

#include <cstdint>

namespace orbitrax {

class CClockBus {
public:
    virtual ~CClockBus() = default;
    // 0 on success, negative on failure.
    virtual int WriteRegister(uint32_t offset, uint32_t value) = 0;
    virtual int ReadRegister(uint32_t offset, uint32_t& value) = 0;
    virtual void WaitMs(int milliseconds) = 0;
};

}  // namespace orbitrax
