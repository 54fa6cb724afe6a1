#pragma once
// The option interface board fitted beside the main board, as the card library finds it on the bus and
// the settings number it, and the signal levels of the boards whose line receivers can be set.

#include <cstdint>

namespace orbitrax {

enum class OptionBoard : int32_t {
    None = 0,
    Asi = 1,
    UnivIf = 2,
    BncIf = 3,
    Dhei = 4,
    Ieee1394 = 5,
    IsdbtModulator = 6,
    Smpte310m = 7,
};

// A board number 0 to 7; any other number is no board.
constexpr OptionBoard OptionBoardFromNumber(int number) {
    return number >= 0 && number <= 7 ? static_cast<OptionBoard>(number) : OptionBoard::None;
}

// "None", "ASI", "Univ I/F", "BNC I/F", "DHEI", "IEEE1394", "ISDB-T Modulator", "SMPTE310M".
const char* OptionBoardName(OptionBoard board);

// Level codes of the Univ I/F and BNC I/F threshold converter (the BNC I/F has no LVDS).
enum class SignalLevel : int32_t { Ecl = 6, Ttl = 7, Lvds = 8 };

}  // namespace orbitrax
