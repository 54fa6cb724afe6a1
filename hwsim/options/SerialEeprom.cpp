/*
 * Decodes EEPROM commands from successive samples of select, clock and data in. Lines detects the
 * edges, RisingEdge advances the command one bit at a time, and Finish commits a complete write or
 * erase when select drops. DataOut then reports busy for a fixed number of reads, so time here is
 * counted in polls, not clock time.
 */
#include "hwsim/options/SerialEeprom.h"

namespace hwsim {

namespace {
constexpr uint32_t kRead = 2, kWrite = 1, kErase = 3;  // 0: the extended commands
}

void SerialEeprom::Lines(bool select, bool clock, bool dataIn) {
    if (!select) {
        // Finish must see the drop once only, so it runs before m_select is cleared.
        if (m_select) Finish();
        m_select = false;
        // The clock is tracked while deselected, so a level already high at selection is not taken
        // for an edge.
        m_clock = clock;
        return;
    }
    if (!m_select) {
        // A new command begins; a finished programming cycle shows ready on data out.
        m_state = State::Start;
        m_bits = 0;
        m_out = m_busy == 0;
    }
    m_select = true;
    if (clock && !m_clock) RisingEdge(dataIn);
    m_clock = clock;
}

void SerialEeprom::RisingEdge(bool bit) {
    switch (m_state) {
        case State::Start:
            // Zeros before the start bit are skipped.
            if (bit) {
                m_state = State::Opcode;
                m_bits = 0;
                m_opcode = 0;
            }
            break;
        case State::Opcode:
            m_opcode = (m_opcode << 1) | bit;
            if (++m_bits == 2) {
                m_state = State::Address;
                m_bits = 0;
                m_address = 0;
            }
            break;
        case State::Address:
            m_address = (m_address << 1) | bit;
            if (++m_bits < 8) break;
            m_bits = 0;
            if (m_opcode == kRead) {
                m_state = State::ReadOut;
                m_readBit = 0;
                m_out = false;  // the dummy bit
            } else if (m_opcode == kWrite) {
                m_state = State::Data;
                m_data = 0;
            } else if (m_opcode == kErase) {
                m_pending = true;
                m_state = State::Done;
            } else {  // extended: the address' top two bits say which
                // Address 0xC0 gives 3 and enables writing, 0x00 gives 0 and disables it; 1 and 2
                // change nothing.
                const uint32_t which = m_address >> 6;
                if (which == 3) m_enabled = true;
                if (which == 0) m_enabled = false;
                m_state = State::Done;
            }
            break;
        case State::Data:
            m_data = (m_data << 1) | bit;
            if (++m_bits == 16) {
                m_pending = true;
                m_state = State::Done;
            }
            break;
        case State::ReadOut:
            // The first edge after the address gives bit 15. Past sixteen bits the output stays 0;
            // the address does not advance.
            m_out = m_readBit < 16 ? ((m_words[m_address & 0xFF] >> (15 - m_readBit)) & 1) : false;
            ++m_readBit;
            break;
        case State::Done:
            break;
    }
}

void SerialEeprom::Finish() {
    // A command cut short never set m_pending, and one sent without write enable is discarded
    // here.
    if (m_pending && m_enabled) {
        m_words[m_address & 0xFF] = m_opcode == kWrite ? static_cast<uint16_t>(m_data) : 0xFFFF;
        m_busy = kProgrammingReads;
        ++m_programmed;
    }
    m_pending = false;
    m_state = State::Start;
}

bool SerialEeprom::DataOut() {
    // With select high and no start bit yet, a fresh cycle answers 0 three times and then 1.
    if (m_select && m_state == State::Start && m_busy > 0) {
        --m_busy;
        return false;
    }
    if (m_select && m_state == State::Start) return true;
    return m_out;
}

}  // namespace hwsim
