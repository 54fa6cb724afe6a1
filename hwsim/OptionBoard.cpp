/*
 * Keeps one control register and, for types 2 and 3, reads its writes as a three-wire serial bus
 * whose clock edges build 11-bit words. Write32 stores the value, logs it and steps the shifter;
 * the getters return copies. One mutex covers register, shifter and logs, so a reader sees no
 * half-done write.
 */
#include "hwsim/OptionBoard.h"

namespace hwsim {

namespace {
constexpr uint32_t kVersionMask = 0xFFF00000u;  // bits 20-31: hardware and code version
constexpr uint32_t kBusData = 1u << 8, kBusClock = 1u << 9, kBusSelect = 1u << 10;
}  // namespace

// Extra bits are cut off so neither field spills over: hardware 3 and code 0x15 give 0x15300000.
OptionBoard::OptionBoard(int type, uint32_t hardwareVersion, uint32_t codeVersion)
    : m_type(type), m_versionBits(((hardwareVersion & 0xF) << 20) | ((codeVersion & 0xFF) << 24)) {}

uint32_t OptionBoard::Read32(int space, uint32_t offset) const {
    std::lock_guard<std::mutex> g(m_lock);
    if (space == 0 && offset == kControlOffset)
        return (m_control & ~kVersionMask) | m_versionBits;
    return 0;
}

void OptionBoard::Write32(int space, uint32_t offset, uint32_t value) {
    if (space != 0 || offset != kControlOffset)
        return;
    std::lock_guard<std::mutex> g(m_lock);
    uint32_t previous = m_control;
    m_control = value & ~kVersionMask;
    // Logged for every board type, with the version bits cleared, even when the value is
    // unchanged.
    m_writes.push_back(m_control);
    if (m_type != 2 && m_type != 3)
        return;
    // The converter shifts in the data line on each rising clock edge while selected; eleven bits make
    // a word. Dropping the select abandons a partial word.
    if (!(m_control & kBusSelect)) {
        m_shift = 0;
        m_bits = 0;
        return;
    }
    if ((m_control & kBusClock) && !(previous & kBusClock)) {
        // The first bit in ends up highest: a 1 followed by ten zeros gives 0x400.
        m_shift = (m_shift << 1) | ((m_control & kBusData) ? 1 : 0);
        if (++m_bits == 11) {
            m_words.push_back(m_shift & 0x7FF);
            m_shift = 0;
            m_bits = 0;
        }
    }
}

uint32_t OptionBoard::Control() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_control;
}

std::vector<uint32_t> OptionBoard::ConverterWords() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_words;
}

std::vector<uint32_t> OptionBoard::ControlWrites() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_writes;
}

void OptionBoard::ClearLog() {
    // The register and a partly shifted word are kept.
    std::lock_guard<std::mutex> g(m_lock);
    m_words.clear();
    m_writes.clear();
}

}  // namespace hwsim
