/*
 * Keeps the board's own registers in space 0 and hands the control word and other spaces to
 * OptionBoard. A control byte changes the port state only when its strobe bit rises, but every
 * byte is logged. The accessors read the results under the same mutex.
 */
#include "hwsim/options/Smpte310mBoard.h"

namespace hwsim {

// Code version 2 with hardware version 0x13 gives the version word 0x00020013.
Smpte310mBoard::Smpte310mBoard(uint32_t hardwareVersion, uint32_t codeVersion)
    : OptionBoard(kType, hardwareVersion, codeVersion), m_version((codeVersion << 16) | (hardwareVersion & 0xFFFF)) {}

uint32_t Smpte310mBoard::Read32(int space, uint32_t offset) {
    if (space != 0 || offset == kControlOffset)
        return OptionBoard::Read32(space, offset);
    std::lock_guard<std::mutex> g(m_regs);
    switch (offset) {
        case kControlByte: return m_byte;
        case kDirection: return m_direction;
        case kVersion: return m_version;
        // The reset register also lands here: it reads 0, and its written value is visible only
        // through ResetRegister.
        default: return 0;
    }
}

void Smpte310mBoard::Write32(int space, uint32_t offset, uint32_t value) {
    if (space != 0 || offset == kControlOffset) {
        OptionBoard::Write32(space, offset, value);
        return;
    }
    std::lock_guard<std::mutex> g(m_regs);
    switch (offset) {
        case kControlByte: {
            const uint8_t byte = static_cast<uint8_t>(value);
            m_log.push_back(byte);
            // Compares with the previous byte, so m_byte must be updated last. From 0, writing
            // 0x29 selects recording on the 310M port; writing 0x11 next changes nothing, as the
            // strobe never fell.
            if ((byte & 1) && !(m_byte & 1)) {
                ++m_strobes;
                m_port.record = byte & 0x08;
                m_port.vsb16 = byte & 0x04;
                m_port.asiPacket = !m_port.record && (byte & 0x02);
                m_port.port310m = m_port.record ? (byte & 0x20) : (byte & 0x10);
            }
            m_byte = byte;
            break;
        }
        case kReset: m_reset = value; break;
        case kDirection: m_direction = value; break;
        default: break;
    }
}

std::vector<uint8_t> Smpte310mBoard::ControlByteWrites() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_log;
}

uint32_t Smpte310mBoard::Direction() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_direction;
}

uint32_t Smpte310mBoard::ResetRegister() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_reset;
}

int Smpte310mBoard::Strobes() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_strobes;
}

Smpte310mBoard::PortState Smpte310mBoard::Port() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_port;
}

void Smpte310mBoard::ClearByteLog() {
    std::lock_guard<std::mutex> g(m_regs);
    // Only the log is emptied; the strobe count and port state stay.
    m_log.clear();
}

}  // namespace hwsim
