#pragma once
// The clock programming's bus over the card library: main-board registers of address space 0 and a real
// pause for the synthesisers to settle.

#include "orbitrax/engine/CClockBus.h"

namespace orbitrax {

class CCardLibrary;

class CCardClockBus : public CClockBus {
public:
    explicit CCardClockBus(CCardLibrary& card) : m_card(card) {}
    int WriteRegister(uint32_t offset, uint32_t value) override;
    int ReadRegister(uint32_t offset, uint32_t& value) override;
    void WaitMs(int milliseconds) override;

private:
    CCardLibrary& m_card;
};

}  // namespace orbitrax
