#pragma once
// How early a pacer wakes before a datagram's time. A timed sleep ends late: by a few microseconds on a
// quiet PC, by tens on a busy virtual machine, with a tail of hundreds after a sleep of milliseconds
// (the virtual CPU has parked), and by amounts that drift as the host's load changes; a drift of 20 us
// over a 10 s measurement is already a rate error of 2 ppm. So the pacer sleeps to the datagram's time
// less the median of its recent lateness, so that its sends follow neither the drift nor the median
// delay, and less a margin towards the lateness's 99.8th percentile, and spins on the clock for what is
// left. The margin is what the spin may cost: a share of the gap between datagrams that grows with the
// square of the gap up to kMaxSpinShare, because the long sleeps of the low rates have the long tails
// (and a spin there is cheap in all), while at 10 Mbit/s and above a millisecond's sleep ends within
// tens of microseconds and a spin would buy little for much CPU.
//
// The lateness is followed by two quantile trackers that move by a step per wake-up (a microsecond once
// they have learned), so a single stall of milliseconds moves them no more than any other wake-up does.

#include <cstdint>

namespace hwsim {

class WakeLead {
public:
    static constexpr double kMaxSpinShare = 0.02;
    static constexpr int64_t kFullShareGapNs =
        5'000'000;  // from here on (2 Mbit/s and below) the whole share
    static constexpr double kHighQuantile = 0.998;
    static constexpr int64_t kMaxLeadNs = 500'000;

    // How long before a datagram's time to wake, when it comes gapNs after the one before.
    int64_t For(int64_t gapNs) const;
    // The longest spin that gap affords.
    static int64_t SpinBudget(int64_t gapNs);
    // A sleep ended latenessNs after the time it was asked to end.
    void Woke(int64_t latenessNs);

    double MedianNs() const { return m_median; }
    double HighNs() const { return m_high; }

private:
    double m_median = 0;
    double m_high = 0;
    double m_wakeUps = 0;
};

}  // namespace hwsim
