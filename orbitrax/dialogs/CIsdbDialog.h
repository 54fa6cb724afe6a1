#pragma once
// "ISDB": the ISDB-Tsb data-rate conversion of Play mode (opened from the Others dialog).

#include "orbitrax/app/CInstrument.h"

namespace orbitrax::dialogs {

class CIsdbDialog {
public:
    explicit CIsdbDialog(const InstrumentSettings& s) : m_convert(s.m_isdbtConvert) {}

    bool Convert() const { return m_convert; }
    void SetConvert(bool on) { m_convert = on; }
    int Apply(CInstrument& instrument) const { return instrument.SetIsdbtConvert(m_convert); }

private:
    bool m_convert;
};

}  // namespace orbitrax::dialogs
