#include "hwsim/options/SerialEeprom.h"

#include <gtest/gtest.h>

#include <vector>

using hwsim::SerialEeprom;

namespace {

// The bus master's side: bits clocked in on rising edges while selected.
struct Master {
    SerialEeprom rom;
    void Select(bool on) { rom.Lines(on, false, false); }
    void Bit(bool b) {
        rom.Lines(true, false, b);
        rom.Lines(true, true, b);
        rom.Lines(true, false, b);
    }
    void Bits(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) Bit((value >> i) & 1);
    }
    void Command(uint32_t opcode, uint32_t address) {
        Select(false);
        Select(true);
        Bit(true);
        Bits(opcode, 2);
        Bits(address, 8);
    }
    void Enable(bool on) {
        Command(0, on ? 0xC0 : 0x00);
        Select(false);
    }
    // Data out is sampled while the clock is high.
    uint32_t Read(uint32_t address, std::vector<bool>* dummy = nullptr) {
        Command(2, address);
        if (dummy) dummy->push_back(rom.DataOut());
        uint32_t word = 0;
        for (int i = 0; i < 16; ++i) {
            rom.Lines(true, true, false);
            word = (word << 1) | (rom.DataOut() ? 1u : 0u);
            rom.Lines(true, false, false);
        }
        Select(false);
        return word;
    }
    // Returns the data-out reads until ready.
    int Write(uint32_t address, uint16_t word) {
        Command(1, address);
        Bits(word, 16);
        Select(false);
        Select(true);
        int busy = 0;
        while (!rom.DataOut() && busy < 100) ++busy;
        Select(false);
        return busy;
    }
};

}  // namespace

TEST(SerialEeprom, AWriteNeedsWriteEnableAndShowsBusyUntilProgrammed) {
    Master m;
    m.rom.Words().fill(0xFFFF);
    EXPECT_EQ(m.Write(7, 0x1234), 0);  // write-protected: nothing programmed
    EXPECT_EQ(m.rom.Words()[7], 0xFFFF);
    EXPECT_EQ(m.rom.WritesProgrammed(), 0);

    m.Enable(true);
    EXPECT_EQ(m.Write(7, 0x1234), SerialEeprom::kProgrammingReads);
    EXPECT_EQ(m.rom.Words()[7], 0x1234);
    m.Enable(false);
    m.Write(8, 0x5555);
    EXPECT_EQ(m.rom.Words()[8], 0xFFFF);
    EXPECT_EQ(m.rom.WritesProgrammed(), 1);
}

TEST(SerialEeprom, AReadAnswersADummyZeroThenTheWordMostSignificantBitFirst) {
    Master m;
    m.rom.Words()[200] = 0x8001;
    m.rom.Words()[201] = 0x7FFE;
    std::vector<bool> dummy;
    EXPECT_EQ(m.Read(200, &dummy), 0x8001u);
    EXPECT_EQ(m.Read(201, &dummy), 0x7FFEu);
    EXPECT_EQ(dummy, (std::vector<bool>{false, false}));
}
