#include "orbitrax/dialogs/CPcrInaccuracyDialog.h"

#include <cstdlib>

#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

namespace {
using orbitrax::StressPattern;
constexpr long kMinPeriod = 5;
constexpr long kMaxPeriod = 3000;
constexpr long kMaxAmplitude = orbitrax::kMaxStressAmplitude;
}  // namespace

const char* CPcrInaccuracyDialog::PatternText(int index) {
    static constexpr const char* kTexts[kPatterns] = {"Sine", "Square", "Triangle", "Pulse", "Saw", "Random", "Offset"};
    return index >= 0 && index < kPatterns ? kTexts[index] : "";
}

CPcrInaccuracyDialog::CPcrInaccuracyDialog(const InstrumentSettings& s, int pid, int pid2, bool japanese)
    : m_pid(pid),
      m_pid2(pid2),
      m_japanese(japanese),
      m_appliedNow(s.m_pcrStressOn),
      m_current(s.PcrStress()),
      m_pattern(s.m_pcrStressPattern),
      m_period(s.m_pcrStressPeriod),
      m_amplitude(s.m_pcrStressAmplitude),
      m_pulseWidth(s.m_pcrStressPulseWidth) {}

void CPcrInaccuracyDialog::SetPattern(int index) {
    if (index >= 0 && index < kPatterns) m_pattern = StressPattern(index);
}

bool CPcrInaccuracyDialog::PeriodEnabled() const {
    return m_pattern != StressPattern::Random && m_pattern != StressPattern::Offset;
}

std::string CPcrInaccuracyDialog::Readout(int64_t a, bool japanese) {
    if (a < -kMaxAmplitude || a > kMaxAmplitude) return "/ 27MHz : *****";
    const double t = double(a) / 27000000.0;
    const char sign = t >= 0 ? ' ' : '-';
    const double m = std::abs(t);
    if (m >= 1) return Format("/ 27MHz : %c%.2fs", sign, m);
    if (m >= 1e-3) return Format("/ 27MHz : %c%.2fms", sign, m * 1e3);
    if (m >= 1e-6) return japanese ? Format("/ 27MHz : %c%.2f\x83\xCAs", sign, m * 1e6)
                                   : Format("/ 27MHz : %c%.2fus", sign, m * 1e6);
    return Format("/ 27MHz : %c%.2fns", sign, m * 1e9);
}

std::string CPcrInaccuracyDialog::Check() const {
    if (m_pattern <= StressPattern::Saw && (m_period < kMinPeriod || m_period > kMaxPeriod))
        return Format(kPeriodOutOfLimits, kMinPeriod, kMaxPeriod);
    const long minAmplitude =
        m_pattern == StressPattern::Pulse || m_pattern == StressPattern::Offset ? -kMaxAmplitude : 0;
    if (m_amplitude < minAmplitude || m_amplitude > kMaxAmplitude)
        return Format(kAmplitudeOutOfLimits, minAmplitude, kMaxAmplitude);
    if (m_pattern == StressPattern::Pulse && (m_pulseWidth < 1 || m_pulseWidth >= m_period))
        return Format(kPulseWidthOutOfLimits, 1L);
    return {};
}

PcrStressSetting CPcrInaccuracyDialog::Applied() const {
    PcrStressSetting s;
    s.on = true;
    s.pid = m_pid;
    s.pid2 = m_pid2;
    s.pattern = m_pattern;
    s.amplitude = int32_t(m_amplitude);
    // Fields the pattern does not use keep what was stored.
    s.period = PeriodEnabled() ? int32_t(m_period) : m_current.period;
    s.pulseWidth = PulseWidthEnabled() ? int32_t(m_pulseWidth) : m_current.pulseWidth;
    return s;
}

PcrStressSetting CPcrInaccuracyDialog::Undone() const {
    PcrStressSetting s = m_current;
    s.on = false;
    return s;
}

}  // namespace orbitrax::dialogs
