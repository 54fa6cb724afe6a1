/*
 * Forwards clock register writes to a decoder, or logs them beside a rate set by hand, with one
 * mutex guarding that rate and log.
 */
#include "hwsim/ClockModel.h"

namespace hwsim {

void SynthClockModel::Write(uint32_t offset, uint32_t value) { m_decoder.Write(offset, value); }

bool SynthClockModel::OutputBitRate(uint64_t& num, uint64_t& den) const {
    return m_decoder.OutputBitRate(num, den);
}

void FixedClockModel::SetRate(uint64_t num, uint64_t den) {
    std::lock_guard<std::mutex> g(m_lock);
    m_num = num;
    // A zero denominator is stored as 1, so 5/0 reads back as 5/1.
    m_den = den ? den : 1;
}

void FixedClockModel::Write(uint32_t offset, uint32_t value) {
    std::lock_guard<std::mutex> g(m_lock);
    m_writes.emplace_back(offset, value);
}

bool FixedClockModel::OutputBitRate(uint64_t& num, uint64_t& den) const {
    std::lock_guard<std::mutex> g(m_lock);
    // On false, num and den keep the caller's values.
    if (m_num == 0)
        return false;
    num = m_num;
    den = m_den;
    return true;
}

std::vector<std::pair<uint32_t, uint32_t>> FixedClockModel::Writes() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_writes;
}

}  // namespace hwsim
