#pragma once
// "ISDB-T Clock Source": the modulator's record clock, the ASI input or the external reference (with the
// reference chosen in the External Reference dialog).

#include <functional>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/dialogs/CExternalReferenceDialog.h"

namespace orbitrax::dialogs {

class CIsdbtClockSourceDialog {
public:
    explicit CIsdbtClockSourceDialog(const InstrumentSettings& s,
                                     std::function<bool(ReferenceChoice&)> externalReference = {});

    bool ExtRef() const { return m_extRef; }
    void ChooseExtRef(bool extRef) { m_extRef = extRef; }
    bool ReferenceEnabled() const { return m_extRef; }
    std::string ReferenceText() const { return m_reference.ButtonText(); }
    void ChooseReference();

    // "ExtRef": the reference and the clock setting 1, 2 or 5; "ASI Input": 0 when it was not 0.
    int Apply(CInstrument& instrument) const;

private:
    std::function<bool(ReferenceChoice&)> m_externalReference;
    bool m_extRef;
    orbitrax::ClockSource m_current;
    ReferenceChoice m_reference;
};

}  // namespace orbitrax::dialogs
