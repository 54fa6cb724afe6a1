/*
 * Forwards each register access to the card library with the address space fixed to the main
 * board's, folds any negative result into -1, and sleeps the calling thread for settling pauses.
 */
#include "orbitrax/engine/CCardClockBus.h"

#include <chrono>
#include <thread>

#include "orbitrax/engine/CCardLibrary.h"

namespace orbitrax {

int CCardClockBus::WriteRegister(uint32_t offset, uint32_t value) {
    return m_card.WriteRegister(kiva::kBoardSpace, offset, value) < 0 ? -1 : 0;
}

int CCardClockBus::ReadRegister(uint32_t offset, uint32_t& value) {
    return m_card.ReadRegister(kiva::kBoardSpace, offset, value) < 0 ? -1 : 0;
}

void CCardClockBus::WaitMs(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace orbitrax
