/*
 * Adapts the card library's record pump to the source interface, reducing its negative codes to -1
 * from Start and 0 bytes from ReadBlock.
 */
#include "orbitrax/engine/CRecordSource.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "orbitrax/engine/CCardLibrary.h"

namespace orbitrax {

int CCardRecordSource::Start() {
    for (int i = 0; m_card.PumpRunning(PumpDirection::Record); ++i) {
        // With the defaults, 100 sleeps of 100 ms give the old pump about 10 s.
        if (i >= m_polls) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_pollMs));
    }
    return m_card.StartPump(PumpDirection::Record) < 0 ? -1 : 0;
}

void CCardRecordSource::Stop() { m_card.StopPump(PumpDirection::Record); }

bool CCardRecordSource::Running() const { return m_card.PumpRunning(PumpDirection::Record); }

int CCardRecordSource::ReadBlock(uint8_t* block) {
    uint32_t words[kiva::kBlockWords];
    const int n = m_card.ReadBlock(words);
    // n counts bytes, not words; on zero or an error the caller's block stays untouched.
    if (n > 0) std::memcpy(block, words, static_cast<std::size_t>(n));
    return n < 0 ? 0 : n;
}

uint64_t CCardRecordSource::MeasuredRate() const { return m_card.MeasuredRate(); }

}  // namespace orbitrax
