#pragma once
// The simulated SMPTE 310M option board (type 7, device 0x555C): an ATSC TS on a 310M synchronous serial
// port (8VSB or 16VSB) or on an ASI port, for playing or recording. Address space 0 holds the control
// byte (offset 0), a register the program clears at open (4), the direction (8: 2 play, 1 record) and
// the version word (44: low 16 bits hardware, high 16 bits code). The byte takes effect on the rising
// edge of its strobe bit 0; what the port does is what the last strobed byte says.

#include <cstdint>
#include <vector>

#include "hwsim/OptionBoard.h"

namespace hwsim {

class Smpte310mBoard : public OptionBoard {
public:
    static constexpr int kType = 7;
    static constexpr uint32_t kControlByte = 0, kReset = 4, kDirection = 8, kVersion = 44;

    // The port as the last strobed control byte set it.
    struct PortState {
        bool record = false;      // bit 3
        bool port310m = false;    // bit 4 (play) or bit 5 (record): the 310M port, else ASI
        bool vsb16 = false;       // bit 2
        bool asiPacket = false;   // bit 1 (play only)
        bool operator==(const PortState&) const = default;
    };

    Smpte310mBoard(uint32_t hardwareVersion, uint32_t codeVersion);

    uint32_t Read32(int space, uint32_t offset) override;
    void Write32(int space, uint32_t offset, uint32_t value) override;

    // What tests look at.
    std::vector<uint8_t> ControlByteWrites() const;  // every byte written to offset 0, oldest first
    uint32_t Direction() const;
    uint32_t ResetRegister() const;
    int Strobes() const;  // rising edges of bit 0
    PortState Port() const;
    void ClearByteLog();

private:
    mutable std::mutex m_regs;
    uint32_t m_version;
    uint8_t m_byte = 0;
    uint32_t m_direction = 0xFFFFFFFF;  // not yet written
    uint32_t m_reset = 0xFFFFFFFF;
    int m_strobes = 0;
    PortState m_port;
    std::vector<uint8_t> m_log;
};

}  // namespace hwsim
