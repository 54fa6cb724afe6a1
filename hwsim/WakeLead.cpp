#include "hwsim/WakeLead.h"

#include <algorithm>

namespace hwsim {

namespace {

// The trackers' step: a microsecond, after larger ones at first so that they learn a machine within a
// few hundred wake-ups (a couple of seconds at 1 Mbit/s) instead of thousands.
constexpr double kStepNs = 1000;
constexpr double kFirstStepNs = 64'000;
constexpr double kStepHalvings = 8;  // wake-ups until the step is half the first

// Follows the q-quantile of a stream: up by q steps for a sample above it, down by 1 - q below.
void Track(double& value, double q, double sample, double step) {
    value += sample > value ? q * step : -(1 - q) * step;
    value = std::max(value, 0.0);
}

}  // namespace

int64_t WakeLead::SpinBudget(int64_t gapNs) {
    const double gap = static_cast<double>(std::max<int64_t>(gapNs, 0));
    const double full = std::min(gap / static_cast<double>(kFullShareGapNs), 1.0);
    return static_cast<int64_t>(kMaxSpinShare * full * full * gap);
}

int64_t WakeLead::For(int64_t gapNs) const {
    const double margin = std::min(std::max(m_high - m_median, 0.0), static_cast<double>(SpinBudget(gapNs)));
    // Never more than half the gap: the pacer must still sleep between datagrams.
    const double lead = std::min({m_median + margin, static_cast<double>(std::max<int64_t>(gapNs, 0)) / 2,
                                  static_cast<double>(kMaxLeadNs)});
    return static_cast<int64_t>(lead);
}

void WakeLead::Woke(int64_t latenessNs) {
    const double x = static_cast<double>(latenessNs);
    const double step = std::max(kStepNs, kFirstStepNs * kStepHalvings / (kStepHalvings + m_wakeUps));
    Track(m_median, 0.5, x, step);
    Track(m_high, kHighQuantile, x, step);
    ++m_wakeUps;
}

}  // namespace hwsim
