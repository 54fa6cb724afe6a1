#pragma once
// "STATUS": the program version, the model, and the hardware and code versions of the main board and
// of the option board.

#include <array>
#include <cstdint>
#include <string>

#include "orbitrax/engine/OptionInterface.h"

namespace orbitrax::dialogs {

// The versions as the boards report them.
struct BoardVersions {
    uint32_t mainHardware = 0;
    uint32_t mainCode = 0;
    orbitrax::OptionBoard option = orbitrax::OptionBoard::None;
    uint32_t optionHardware = 0;
    uint32_t optionCode = 0;
    // The modulator: register 1044 (its low four bits are the hardware version), and the version bytes
    // of BAR 0's control word (bits 31 to 24), the coder (register 2292), the framer (register 3108) and
    // register 1040.
    uint32_t modulatorRegister1044 = 0;
    std::array<uint8_t, 4> modulatorCode{};
};

class CStatusDialog {
public:
    static constexpr char kProgramVersion[] = "4.11";
    // The modulator's code field is widened by this many pixels to the right.
    static constexpr int kModulatorCodeWiden = 95;

    explicit CStatusDialog(const BoardVersions& versions) : m_v(versions) {}

    const char* Model() const;  // "ZR5000", or "ZM5100" with the modulator
    struct Row {
        std::string module, hardware, code;
    };
    Row MainRow() const;
    Row OptionRow() const;
    bool WideCode() const { return m_v.option == orbitrax::OptionBoard::IsdbtModulator; }

private:
    BoardVersions m_v;
};

}  // namespace orbitrax::dialogs
