#include "orbitrax/dialogs/CNonTsSyncDialog.h"

#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

const char* CNonTsSyncDialog::Check() const {
    if (m_interval < kMin || m_interval > kMax) return kPsyncIntervalOutOfLimits;
    if (m_width < kMin || m_width > kMax) return kDvalidWidthOutOfLimits;
    if (m_interval < m_width) return kIntervalBelowWidth;
    return nullptr;
}

int CNonTsSyncDialog::Apply(CInstrument& instrument) const {
    // The interval first: the width may not stand above it.
    if (int rc = instrument.SetPsyncInterval(int(m_interval)); rc < 0) return rc;
    if (int rc = instrument.SetDvalidWidth(int(m_width)); rc < 0) return rc;
    if (int rc = instrument.SetPsyncOn(m_psyncOn); rc < 0) return rc;
    if (int rc = instrument.SetDvalidOn(m_psyncOn && m_dvalidOn); rc < 0) return rc;
    return instrument.SetSync(orbitrax::PlaySync::NonTs);
}

}  // namespace orbitrax::dialogs
