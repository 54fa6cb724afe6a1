#include "hwsim/OptionBoard.h"

#include <chrono>

#include "hwsim/options/Ieee1394Board.h"
#include "hwsim/options/ModulatorBoard.h"
#include "hwsim/options/Smpte310mBoard.h"

namespace hwsim {

namespace {
constexpr uint32_t kVersionMask = 0xFFF00000u;  // bits 20-31: hardware and code version
constexpr uint32_t kBusData = 1u << 8, kBusClock = 1u << 9, kBusSelect = 1u << 10;
}  // namespace

// Extra bits are cut off so neither field spills over: hardware 3 and code 0x15 give 0x15300000.
OptionBoard::OptionBoard(int type, uint32_t hardwareVersion, uint32_t codeVersion)
    : m_type(type), m_versionBits(((hardwareVersion & 0xF) << 20) | ((codeVersion & 0xFF) << 24)) {}

uint32_t OptionBoard::Read32(int space, uint32_t offset) {
    if (space == 0 && offset == kControlOffset)
        return ReadControl();
    return 0;
}

void OptionBoard::Write32(int space, uint32_t offset, uint32_t value) {
    if (space == 0 && offset == kControlOffset)
        WriteControl(value);
}

uint32_t OptionBoard::ReadControl() const {
    std::lock_guard<std::mutex> g(m_lock);
    return (m_control & ~kVersionMask) | m_versionBits;
}

void OptionBoard::WriteControl(uint32_t value) {
    std::lock_guard<std::mutex> g(m_lock);
    uint32_t previous = m_control;
    m_control = value & ~kVersionMask;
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

bool OptionBoard::WaitInterrupt(const std::atomic<bool>& stop, int timeoutMs) {
    std::unique_lock<std::mutex> g(m_irqLock);
    if (!m_irqCv.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return stop || m_irqTaken < m_irqRaised; }) ||
        stop)
        return false;
    m_irqTaken = m_irqRaised;  // edges that came together are one interrupt
    return true;
}

void OptionBoard::WakeInterruptWaiters() {
    std::lock_guard<std::mutex> g(m_irqLock);
    m_irqCv.notify_all();
}

uint64_t OptionBoard::InterruptsRaised() const {
    std::lock_guard<std::mutex> g(m_irqLock);
    return m_irqRaised;
}

void OptionBoard::RaiseInterrupt() {
    std::lock_guard<std::mutex> g(m_irqLock);
    ++m_irqRaised;
    m_irqCv.notify_all();
}

void OptionBoard::ClearLog() {
    // The register and a partly shifted word are kept.
    std::lock_guard<std::mutex> g(m_lock);
    m_words.clear();
    m_writes.clear();
}

std::unique_ptr<OptionBoard> MakeOptionBoard(int type, uint32_t hardwareVersion, uint32_t codeVersion) {
    switch (type) {
        case Ieee1394Board::kType: return std::make_unique<Ieee1394Board>(hardwareVersion, codeVersion);
        case ModulatorBoard::kType: return std::make_unique<ModulatorBoard>(hardwareVersion, codeVersion);
        case Smpte310mBoard::kType: return std::make_unique<Smpte310mBoard>(hardwareVersion, codeVersion);
        default: return std::make_unique<OptionBoard>(type, hardwareVersion, codeVersion);
    }
}

}  // namespace hwsim
