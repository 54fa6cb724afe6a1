#include "orbitrax/engine/CPcrStress.h"

#include <cmath>
#include <numbers>

namespace orbitrax {

namespace {
constexpr uint32_t kRandomModulus = 1u << 24;
}

int CheckStressLimits(const PcrStressSettings& s, const char** field) {
    auto fail = [&](const char* name) {
        if (field) *field = name;
        return -1;
    };
    if (!IsStressPattern(s.pattern)) return fail("pattern");
    if (s.pid < 0 || s.pid > 8191) return fail("PID");
    bool signedAmplitude = s.pattern == StressPattern::Pulse || s.pattern == StressPattern::Offset;
    int32_t minAmplitude = signedAmplitude ? -kMaxStressAmplitude : 0;
    if (s.amplitude < minAmplitude || s.amplitude > kMaxStressAmplitude) return fail("amplitude");
    if (s.pattern != StressPattern::Random && s.pattern != StressPattern::Offset) {
        if (s.period < 5 || s.period > 3000) return fail("period");
    }
    if (s.pattern == StressPattern::Pulse) {
        if (s.pulseWidth < 1 || s.pulseWidth > 2999 || s.pulseWidth >= s.period) return fail("pulse width");
    }
    if (field) *field = nullptr;
    return 0;
}

CPcrStress::CPcrStress(const PcrStressSettings& settings, uint32_t seed)
    : m_s(settings), m_random(seed % kRandomModulus) {}

double CPcrStress::StressValue() {
    const double a = m_s.amplitude;
    const uint64_t t = m_s.period > 0 ? static_cast<uint64_t>(m_s.period) : 1;
    const uint64_t n = m_step;
    double value = 0;
    bool wraps = true;
    switch (m_s.pattern) {
        case StressPattern::Sine:
            value = a * std::sin(2.0 * std::numbers::pi * double(n) / double(t));
            wraps = false;
            break;
        case StressPattern::Square:
            value = 2 * n < t ? a : -a;
            break;
        case StressPattern::Triangle: {
            const double quarter = double(t) / 4.0;
            const double slope = a / quarter;
            if (n < quarter)
                value = slope * double(n);
            else if (n < 3 * quarter)
                value = a - slope * (double(n) - quarter);
            else
                value = slope * (double(n) - 3 * quarter) - a;
            break;
        }
        case StressPattern::Pulse:
            value = n < static_cast<uint64_t>(m_s.pulseWidth > 0 ? m_s.pulseWidth : 0) ? a : -a;
            break;
        case StressPattern::Saw:
            value = double(n) * 2.0 * a / double(t);
            break;
        case StressPattern::Random: {
            // q = (q x 253 + 1) mod 2^24, kept in [0, 2^24) so that the deviation stays within +-A. (A 32-bit
            // product with a remainder that keeps its sign would let q go negative and the value reach -3A.)
            m_random = static_cast<uint32_t>((uint64_t(m_random) * 253 + 1) % kRandomModulus);
            value = (double(m_random) / double(1u << 23) - 1.0) * a;
            wraps = false;
            break;
        }
        case StressPattern::Offset:
        default:
            value = a;
            wraps = false;
            break;
    }
    ++m_step;
    if (wraps && m_step >= t) m_step = 0;
    return value;
}

}  // namespace orbitrax
