#include "orbitrax/dialogs/CDefaultClockDialog.h"

namespace orbitrax::dialogs {

CDefaultClockDialog::CDefaultClockDialog(const InstrumentSettings& s) {
    m_rate.Show({s.m_defaultRateNum, s.m_defaultRateDen});
    for (int i = 0; i < 3; ++i)
        if (kSizes[i] == s.m_defaultPacketSize) m_sizeIndex = i;
}

const char* CDefaultClockDialog::ChooseSize(int index) {
    if (index < 0 || index >= 3 || index == m_sizeIndex) return nullptr;
    if (const char* e = m_rate.LeaveRatio()) return e;
    if (m_rate.CheckRange() != nullptr) return kCannotCalculateRateText;
    // Exact when the terms allow it, else through the rate as a decimal.
    const RateRatio old = m_rate.Ratio();
    const uint32_t s0 = uint32_t(kSizes[m_sizeIndex]), s1 = uint32_t(kSizes[index]);
    RateRatio out;
    if (RateForPacketSize(old, s0, s1, out) != kClockOk && RateToRatio(old.Mbps() * s1 / s0, out) != kClockOk)
        return kCannotCalculateRateText;
    m_rate.Show(out);
    m_sizeIndex = index;
    return nullptr;
}

const char* CDefaultClockDialog::Check() {
    if (const char* e = m_rate.Commit()) return e;
    return m_rate.CheckRange();
}

int CDefaultClockDialog::Apply(CInstrument& instrument, const Result& r) {
    if (int rc = instrument.SetDefaultRate(r.ratio.num, r.ratio.den); rc < 0) return rc;
    instrument.SetDefaultPacketSize(r.packetSize);
    return 0;
}

}  // namespace orbitrax::dialogs
