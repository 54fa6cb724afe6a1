#pragma once
// PCR stress: a chosen disturbance added to every restamped PCR of one PID, so that receivers can be
// tested against PCR inaccuracy (ISO/IEC 13818-1 allows +-500 ns; the stress goes far beyond on purpose).
// One step per PCR occurrence of that PID.

#include <cstdint>

namespace orbitrax {

enum class StressPattern : int32_t {
    Sine = 0,
    Square = 1,
    Triangle = 2,
    Pulse = 3,
    Saw = 4,
    Random = 5,
    Offset = 6,
};
constexpr bool IsStressPattern(StressPattern p) { return p >= StressPattern::Sine && p <= StressPattern::Offset; }

struct PcrStressSettings {
    int pid = -1;
    StressPattern pattern = StressPattern::Sine;
    int32_t amplitude = 0;  // 27 MHz ticks
    int32_t period = 100;   // PCR occurrences of the PID
    int32_t pulseWidth = 50;
};

constexpr int32_t kMaxStressAmplitude = 135000000;  // five seconds of 27 MHz
constexpr const char* kStressAlreadyAppliedText = "PCR Stress Function already applied";

// What any stress kept in the settings must satisfy, however it was set or loaded: an amplitude of at most
// five seconds either way, and for the waveforms that step through a period, 1 to 3000 PCRs. (The remote
// side's own limits below are narrower.)
constexpr int32_t kMaxStressPeriod = 3000;
constexpr bool StressShapeInRange(StressPattern pattern, int64_t amplitude, int64_t period) {
    if (amplitude < -kMaxStressAmplitude || amplitude > kMaxStressAmplitude) return false;
    if (pattern == StressPattern::Random || pattern == StressPattern::Offset) return true;
    return period >= 1 && period <= kMaxStressPeriod;
}

// 0 when the settings are within the limits the remote side enforces, else -1 with *field naming the
// first offending value ("PID", "amplitude", "period", "pulse width", "pattern").
int CheckStressLimits(const PcrStressSettings& s, const char** field = nullptr);

class CPcrStress {
public:
    // The random pattern starts from `seed` (the system time in seconds when the stress is set).
    explicit CPcrStress(const PcrStressSettings& settings, uint32_t seed = 0);

    // The next deviation in ticks; advances the step counter (and the random state).
    double StressValue();

    uint64_t Step() const { return m_step; }
    uint32_t RandomState() const { return m_random; }

private:
    PcrStressSettings m_s;
    uint64_t m_step = 0;
    uint32_t m_random = 0;  // 24-bit
};

}  // namespace orbitrax
