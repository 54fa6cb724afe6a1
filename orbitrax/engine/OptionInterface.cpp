#include "orbitrax/engine/OptionInterface.h"

namespace orbitrax {

const char* OptionBoardName(OptionBoard board) {
    static constexpr const char* kNames[] = {"None", "ASI",      "Univ I/F",         "BNC I/F",
                                             "DHEI", "IEEE1394", "ISDB-T Modulator", "SMPTE310M"};
    return kNames[static_cast<int>(OptionBoardFromNumber(static_cast<int>(board)))];
}

}  // namespace orbitrax
