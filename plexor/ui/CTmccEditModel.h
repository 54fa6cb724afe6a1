#pragma once
// "Edit TMCC Information": order of change, switch-on control signal, the four up-link control bits,
// and the extension flag with its 61-bit field (four hex words, the first 13 bits wide). In mode 3 the
// order and the extension are hidden and the up-link row is four reserved bits, all 1; in mode 2 the
// dialog only shows.

#include <cstdint>

#include "plexor/core/CTmccElement.h"

namespace plexor::ui {

class CTmccEditModel {
public:
    CTmccEditModel(const CTmccElement& tmcc, int32_t docMode);

    bool ReadOnly() const { return m_mode == kModeDemux; }
    bool OrderShown() const { return m_mode != kModeSTmcc; }
    bool ExtensionShown() const { return m_mode != kModeSTmcc; }
    bool ExtensionFieldEnabled() const { return m_extFlag == 1 && !ReadOnly(); }
    // Mode 3 labels the up-link row "Reserve" from "MSB" to "LSB".
    bool UpLinkIsReserve() const { return m_mode == kModeSTmcc; }

    void SetOrder(int v);
    void SetSwitchOn(int v);
    void SetUpLinkBit(int bit, bool on);  // bit 3 SideDiversity ... bit 0 Reserve
    void SetExtFlag(int v);
    void SetExtWord(int i, uint16_t v);   // the first is masked to 13 bits

    int Order() const { return m_order; }
    int SwitchOn() const { return m_switchOn; }
    bool UpLinkBit(int bit) const { return (m_upLink >> bit) & 1; }
    uint8_t UpLink() const { return m_upLink; }
    int ExtFlag() const { return m_extFlag; }
    uint16_t ExtWord(int i) const { return m_ext[i]; }

    void Apply(CTmccElement& tmcc) const;

private:
    int32_t m_mode;
    int m_order;
    int m_switchOn;
    uint8_t m_upLink;
    int m_extFlag;
    uint16_t m_ext[4];
};

}  // namespace plexor::ui
