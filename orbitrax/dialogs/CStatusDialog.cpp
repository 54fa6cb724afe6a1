/*
 * Turns a copy of the boards' version numbers into the text rows of the dialog, with the modulator
 * board deciding the model name and a four-part code.
 */
#include "orbitrax/dialogs/CStatusDialog.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

const char* CStatusDialog::Model() const {
    return m_v.option == orbitrax::OptionBoard::IsdbtModulator ? "ZM5100" : "ZR5000";
}

// The width in "%02d" is a minimum: 7 gives "07", 123 stays "123".
CStatusDialog::Row CStatusDialog::MainRow() const {
    return {"Main", Format("%02d", int(m_v.mainHardware)), Format("%02d", int(m_v.mainCode))};
}

CStatusDialog::Row CStatusDialog::OptionRow() const {
    if (m_v.option == orbitrax::OptionBoard::None) return {"(None)", "00", "00"};
    const std::string name = orbitrax::OptionBoardName(m_v.option);
    if (m_v.option == orbitrax::OptionBoard::IsdbtModulator) {
        const auto& c = m_v.modulatorCode;
        // The mask drops the upper bits: 0x25 shows as "05".
        return {name, Format("%02d", int(m_v.modulatorRegister1044 & 0x0F)),
                Format("%02d,%02d,%02d,%02d", c[0], c[1], c[2], c[3])};
    }
    return {name, Format("%02d", int(m_v.optionHardware)), Format("%02d", int(m_v.optionCode))};
}

}  // namespace orbitrax::dialogs
