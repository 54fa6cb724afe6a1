#include "orbitrax/dialogs/CIsdbtClockSourceDialog.h"

namespace orbitrax::dialogs {

CIsdbtClockSourceDialog::CIsdbtClockSourceDialog(const InstrumentSettings& s,
                                                 std::function<bool(ReferenceChoice&)> externalReference)
    : m_externalReference(std::move(externalReference)),
      m_current(s.m_clockSource),
      m_reference(ReferenceChoice::From(s)) {
    using S = orbitrax::ClockSource;
    m_extRef = m_current == S::ExtRef10MHz || m_current == S::ExtRef27MHz || m_current == S::ExtRefIfft;
}

void CIsdbtClockSourceDialog::ChooseReference() {
    ReferenceChoice choice = m_reference;
    if (m_extRef && m_externalReference && m_externalReference(choice)) m_reference = choice;
}

int CIsdbtClockSourceDialog::Apply(CInstrument& instrument) const {
    if (!m_extRef) {
        return m_current == orbitrax::ClockSource::Internal ? 0
                                                              : instrument.SetClockSource(orbitrax::ClockSource::Internal);
    }
    if (int rc = instrument.SetExternalReference(m_reference.select, m_reference.ratio.num, m_reference.ratio.den);
        rc < 0)
        return rc;
    const orbitrax::ClockSource source = m_reference.Source(m_current);
    return source == m_current ? 0 : instrument.SetClockSource(source);
}

}  // namespace orbitrax::dialogs
