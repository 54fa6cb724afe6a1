#pragma once
// "PCR Initial Value": the 33-bit base and 9-bit extension that restamped streams start from.

#include <cstdint>
#include <string>

#include "orbitrax/app/CInstrument.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

class CPcrInitialDialog {
public:
    explicit CPcrInitialDialog(const InstrumentSettings& s)
        : m_base(std::to_string(s.m_pcrBase)), m_ext(std::to_string(s.m_pcrExt)) {}

    const std::string& BaseText() const { return m_base; }
    const std::string& ExtText() const { return m_ext; }
    void TypeBase(std::string text) { m_base = std::move(text); }
    void TypeExt(std::string text) { m_ext = std::move(text); }

    const char* Check() const;
    bool Accept(UserInterface& ui) const { return Passes(ui, Check()); }
    uint64_t Base() const;
    uint16_t Ext() const;
    int Apply(CInstrument& instrument) const { return instrument.SetPcrInitial(Base(), Ext()); }

private:
    std::string m_base;
    std::string m_ext;
};

}  // namespace orbitrax::dialogs
