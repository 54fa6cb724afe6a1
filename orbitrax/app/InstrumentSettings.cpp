/*
 * Checks and stores the settings that depend on a range or on one another, and converts between
 * positions and play time. Each setter tests its input before it writes a field, so a refused call
 * leaves the old values whole. The conversions read the current rate, position unit and packet
 * size, so the same position gives another time once one of these changes.
 */
#include "orbitrax/app/InstrumentSettings.h"

#include <cmath>
#include <numeric>

namespace {

constexpr int kMinSyncBytes = 16;
constexpr int kMaxSyncBytes = 255;
constexpr int kPidLimit = 0x1FFF;

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

int InstrumentSettings::SetPsyncOn(bool on) {
    m_psyncOn = on;
    if (!on) m_dvalidOn = false;
    return kInstrumentOk;
}

int InstrumentSettings::SetPsyncInterval(int bytes) {
    if (!InRange(bytes, kMinSyncBytes, kMaxSyncBytes)) return kInstrumentRefused;
    m_psyncInterval = bytes;
    // Keeps the width within the interval, as SetDvalidWidth demands: with both at 188, an
    // interval of 100 brings the width to 100 too.
    if (m_dvalidWidth > bytes) m_dvalidWidth = bytes;
    return kInstrumentOk;
}

int InstrumentSettings::SetDvalidOn(bool on) {
    if (on && !m_psyncOn) return kInstrumentRefused;
    m_dvalidOn = on;
    return kInstrumentOk;
}

int InstrumentSettings::SetDvalidWidth(int bytes) {
    if (!InRange(bytes, kMinSyncBytes, kMaxSyncBytes) || bytes > m_psyncInterval) return kInstrumentRefused;
    m_dvalidWidth = bytes;
    return kInstrumentOk;
}

int InstrumentSettings::SetPcrInitial(uint64_t base, uint16_t ext) {
    if (base >= (uint64_t{1} << 33) || ext >= 512) return kInstrumentRefused;
    m_pcrBase = base;
    m_pcrExt = ext;
    return kInstrumentOk;
}

int InstrumentSettings::SetPcrStress(const PcrStressSetting& st) {
    if (!orbitrax::IsStressPattern(st.pattern) || !InRange(st.pid, -1, kPidLimit) || !InRange(st.pid2, -1, kPidLimit) ||
        !orbitrax::StressShapeInRange(st.pattern, st.amplitude, st.period))
        return kInstrumentRefused;
    m_pcrStressOn = st.on;
    m_pcrStressPid = static_cast<int16_t>(st.pid);
    m_pcrStressPid2 = static_cast<int16_t>(st.pid2);
    m_pcrStressPattern = st.pattern;
    m_pcrStressAmplitude = st.amplitude;
    m_pcrStressPeriod = st.period;
    m_pcrStressPulseWidth = st.pulseWidth;
    return kInstrumentOk;
}

PcrStressSetting InstrumentSettings::PcrStress() const {
    return {m_pcrStressOn,        m_pcrStressPid,       m_pcrStressPid2,       m_pcrStressPattern,
            m_pcrStressAmplitude, m_pcrStressPeriod, m_pcrStressPulseWidth};
}

int InstrumentSettings::SetExternalReference(ExternalReference select, uint32_t num, uint32_t den) {
    if (!IsValid(select) || num == 0 || den == 0) return kInstrumentRefused;
    m_extRefSelect = select;
    m_extRefNum = num;
    m_extRefDen = den;
    return kInstrumentOk;
}

int InstrumentSettings::SetDefaultRate(uint32_t num, uint32_t den) {
    if (num == 0 || den == 0) return kInstrumentRefused;
    // Both terms are above zero here, so the divisor is at least 1; 54/27 is stored as 2/1.
    const uint32_t g = std::gcd(num, den);
    m_defaultRateNum = num / g;
    m_defaultRateDen = den / g;
    return kInstrumentOk;
}

double InstrumentSettings::RateMbps() const {
    if (m_rateDen == 0) return 0.0;
    // Starting with 27.0 makes the whole calculation floating point, so the product cannot
    // overflow 32 bits and the division keeps its fraction.
    return 27.0 * m_rateNum / m_rateDen;
}

uint64_t InstrumentSettings::PositionUnitBytes() const {
    switch (m_positionUnit) {
        case PositionUnit::SuperFrames:
            return 78336;
        case PositionUnit::Bytes:
            return 1;
        default:
            // Size 0 (Non TS) counts in single bytes, which also keeps PositionAtSeconds from
            // dividing by zero.
            return m_packetSize > 0 ? uint64_t(m_packetSize) : 1;
    }
}

int64_t InstrumentSettings::PositionSeconds(uint64_t position) const {
    const double bps = RateMbps() * 1e6;
    if (bps <= 0) return 0;
    // At 27 Mbit/s with 188-byte packets, position 17952 is 27,000... bits short of no whole
    // second but rounds to 1.
    return int64_t(std::llround(double(position) * double(PositionUnitBytes()) * 8.0 / bps));
}

uint64_t InstrumentSettings::PositionAtSeconds(int64_t seconds) const {
    if (seconds <= 0) return 0;
    // One second at 27 Mbit/s is 3,375,000 bytes, or 17952.1 packets of 188 bytes, which is cut to
    // 17952.
    return uint64_t(double(seconds) * RateMbps() * 1e6 / 8.0 / double(PositionUnitBytes()));
}
