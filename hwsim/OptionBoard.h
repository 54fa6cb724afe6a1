#pragma once
// A simulated option interface board (types 1 to 7): for now its control register at offset 64 of
// address space 0, with the version bits read-only, and on the Univ I/F and BNC I/F the serial bus to
// the level-threshold converter (bit 8 data, bit 9 clock, bit 10 select), decoded into the 11-bit words
// the converter received.

#include <cstdint>
#include <mutex>
#include <vector>

namespace hwsim {

class OptionBoard {
public:
    static constexpr uint32_t kControlOffset = 64;

    OptionBoard(int type, uint32_t hardwareVersion, uint32_t codeVersion);

    int Type() const { return m_type; }
    uint32_t Read32(int space, uint32_t offset) const;
    void Write32(int space, uint32_t offset, uint32_t value);

    // What tests look at.
    uint32_t Control() const;
    std::vector<uint32_t> ConverterWords() const;  // completed 11-bit words, oldest first
    std::vector<uint32_t> ControlWrites() const;    // every value written to the control register
    void ClearLog();

private:
    int m_type;
    uint32_t m_versionBits;
    mutable std::mutex m_lock;
    uint32_t m_control = 0;
    uint32_t m_shift = 0;
    int m_bits = 0;
    std::vector<uint32_t> m_words;
    std::vector<uint32_t> m_writes;
};

}  // namespace hwsim
