#pragma once
// A three-wire serial EEPROM of 256 words of 16 bits with an 8-bit word address (the 93C56 family), as
// the modulator card carries it for its calibration data. Commands are clocked in on rising clock edges
// while chip select is high: a start bit 1, two opcode bits (10 read, 01 write, 11 erase, 00 with the
// address' top bits 11 write enable, 00 write disable), eight address bits, and for a write sixteen data
// bits. A read answers a dummy 0 and then the word, most significant bit first, one bit per rising edge.
// A write or erase is programmed when chip select drops (only after write enable); with chip select high
// again, data out reads 0 while programming lasts and 1 when ready.

#include <array>
#include <cstdint>

namespace hwsim {

class SerialEeprom {
public:
    static constexpr int kWords = 256;

    // One sample of the three lines; returns nothing, the output is read with DataOut.
    void Lines(bool select, bool clock, bool dataIn);
    bool DataOut();  // a read of the output line (counts down a programming cycle)

    std::array<uint16_t, kWords>& Words() { return m_words; }
    const std::array<uint16_t, kWords>& Words() const { return m_words; }
    int WritesProgrammed() const { return m_programmed; }

    // Reads of data out that a programming cycle lasts.
    static constexpr int kProgrammingReads = 3;

private:
    enum class State { Start, Opcode, Address, Data, ReadOut, Done };
    void RisingEdge(bool bit);
    void Finish();

    std::array<uint16_t, kWords> m_words{};
    bool m_select = false, m_clock = false;
    bool m_enabled = false;
    State m_state = State::Start;
    int m_bits = 0;
    uint32_t m_opcode = 0, m_address = 0, m_data = 0;
    bool m_out = true;
    int m_readBit = 0;
    bool m_pending = false;  // a complete write or erase waits for chip select to drop
    int m_busy = 0;
    int m_programmed = 0;
};

}  // namespace hwsim
