#pragma once
// The simulated ISDB-T modulator option board (type 6, device 0x555B). Address space 0 holds the
// control word at offset 64 (the base board's register: record input bits 5 and 6, ASI packet mode bit
// 4, version byte in bits 31 to 24). Address space 1 holds the card:
// - two FPGAs (coder U600, framer U700) that are configured through their data ports (2048, 3072) after
//   a program pulse (register 0); a configuration stream is taken when it begins with four 0xFF bytes
//   and the sync word AA 99 55 66 and carries at least kMinConfigBytes after it; done bits 2 and 6;
// - the coder and framer registers, live once their FPGA is configured;
// - the interrupt register (4): four two-bit fields (mode change, coder, framer, clock), the upper bit of
//   each the enable, the lower the pending event; a write keeps the pending bits it writes as 1;
// - the IIP read-out (16, 20), the command register (24), the mode-change status (8);
// - the serial EEPROM (1024), the band select (1028), the synthesiser bus (1032: PLL 1, PLL 2, DDS), the
//   DAC's serial lines and the output control (1036), versions (1040, 1044), digital PLL lock (1048) and
//   the clock status pairs (1052).
// Outside conditions (the reference clock, coder and framer faults, a new IIP in the stream) are hooks,
// each raising its interrupt field when that field is enabled; ModulatorStreamTap feeds the IIP hook from
// the played stream, tests call the others.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "hwsim/OptionBoard.h"
#include "hwsim/options/SerialEeprom.h"

namespace hwsim {

class ModulatorBoard : public OptionBoard {
public:
    static constexpr int kType = 6;
    static constexpr std::size_t kMinConfigBytes = 16;
    static constexpr uint32_t kVersion1040 = 0x12, kCoderVersion = 0x21, kFramerVersion = 0x31;

    enum class Fpga { Coder = 0, Framer = 1 };
    enum class Synth { Dds = 3, Pll1 = 4, Pll2 = 5 };  // their latch-enable bits on register 1032
    enum class Output { Off, On, CalibrationSignal };
    enum Field { kModeChange = 0, kCoder = 1, kFramer = 2, kClock = 3 };

    struct SynthWord {
        Synth device = Synth::Pll1;
        int bits = 0;
        uint64_t value = 0;  // the bits as sent, first bit most significant
        bool operator==(const SynthWord&) const = default;
    };

    ModulatorBoard(uint32_t hardwareVersion, uint32_t codeVersion);

    uint32_t Read32(int space, uint32_t offset) override;
    void Write32(int space, uint32_t offset, uint32_t value) override;
    std::vector<uint64_t> SpaceSizes() const override { return {128, 4096}; }
    bool HasInterrupt() const override { return true; }

    // Outside conditions.
    void SetReferenceLocked(bool locked);        // the digital PLL follows (once the clock is initialised)
    void RaiseCoderStatus(uint32_t bits);        // register 2288: bit 0 FIFO, 1 DLL, 2 TS sync loss
    void RaiseFramerStatus(uint32_t bits);       // register 3100: bit 0 DLL unlock, bit 1 recovered
    void DeliverIip(const std::array<uint8_t, 16>& iip);  // a new IIP read from the played stream
    void SetNvram(const std::array<uint16_t, SerialEeprom::kWords>& words);

    // What tests look at.
    bool Configured(Fpga which) const;
    std::vector<uint8_t> ConfigurationBytes(Fpga which) const;  // what followed the sync word
    uint32_t Register(uint32_t offset) const;                   // last value written to space 1
    std::vector<SynthWord> SynthWords() const;
    uint32_t DdsWord() const;  // the last DDS tuning word (sent least significant bit first)
    std::array<uint8_t, 32> DacRegisters() const;
    Output OutputState() const;
    std::array<uint16_t, SerialEeprom::kWords> Nvram() const;
    int NvramWritesProgrammed() const;
    bool DigitalPllLocked() const;
    int DllResets(Fpga which) const;
    void ClearSynthLog();

private:
    struct Loader {
        bool loading = false;
        bool done = false;
        std::size_t received = 0;  // bytes since the program pulse
        std::vector<uint8_t> bytes;
    };
    void Raise(Field field);
    void FeedLoader(Loader& l, uint8_t byte);
    void EndLoad(Loader& l);
    void SynthLines(uint32_t value);
    void DacLines(uint32_t value);
    bool LockedLocked() const;

    mutable std::mutex m_regs;
    uint32_t m_hardwareVersion;
    std::array<Loader, 2> m_fpga;
    std::map<uint32_t, uint32_t> m_written;
    uint32_t m_interrupt = 0;
    uint32_t m_modeStatus = 0;
    uint32_t m_command = 0;
    bool m_iipAvailable = false;
    std::array<uint8_t, 16> m_iip{};
    std::size_t m_iipRead = 0;
    uint32_t m_coderStatus = 0, m_framerStatus = 0;
    uint32_t m_clockStatus = 0;
    bool m_clockInitialised = false;
    bool m_referenceLocked = true;
    std::array<int, 2> m_dllResets{};
    uint32_t m_reg1044 = 0;

    SerialEeprom m_eeprom;

    uint32_t m_synthLines = 0;
    std::vector<bool> m_synthBits;
    std::vector<SynthWord> m_synthWords;

    uint32_t m_dacLines = 0;
    enum class DacState { Idle, Instruction, Write, Read } m_dacState = DacState::Idle;
    int m_dacBits = 0;
    uint32_t m_dacShift = 0;
    bool m_dacRead = false;
    int m_dacCount = 1;
    uint32_t m_dacAddress = 0;
    bool m_dacOut = false;
    std::array<uint8_t, 32> m_dac{};
};

}  // namespace hwsim
