#pragma once
// Data rates as exact ratios of 27 MHz: rate = 27 x n / m Mbit/s, n and m 32-bit unsigned. Typed rates
// are turned into ratios that keep a repeating decimal exact (27/7 stays 1/7), so that the rate the board
// makes is the one the engineer meant and not a rounding of it.

#include <cstdint>

namespace orbitrax {

// Result codes of the clock arithmetic and its programming (0 success).
enum ClockResult : int {
    kClockOk = 0,
    kClockBadArgument = -1,       // zero or non-finite term, rate that cannot be converted
    kClockNoSynthesis = -2,       // no divider, no R: the synthesiser cannot make the rate
    kClockBusError = -3,          // a register access failed
    kClockByteClockTooSlow = -4,  // external byte clock below what the reference search reaches
    kClockBadSource = -5,         // unknown clock source
    kClockOutOfRange = -6,        // rate or ratio term beyond the limits below
};
// The text shown for a result code; rate failures read as the menus show them.
const char* ClockResultText(int code);

constexpr double kMinRateMbps = 0.001;
constexpr double kMaxRateMbps = 250.0;
constexpr uint32_t kMinRatioTerm = 1;
constexpr uint32_t kMaxRatioTerm = 2000000000;

struct RateRatio {
    uint32_t num = 1;
    uint32_t den = 1;
    double Mbps() const { return 27.0 * num / den; }
    friend bool operator==(const RateRatio&, const RateRatio&) = default;
};

// Typed rate (Mbit/s) to a reduced ratio. A rate whose decimal shape does not fit eight digits is taken to
// the nearest bit/s over 27 000 000. Fails (kClockBadArgument) for a rate that is not a positive finite
// number or that gives a term beyond 32 bits.
int RateToRatio(double mbps, RateRatio& out);

// n / g and m / g with g = gcd(n, m); fails for a zero divisor.
int ReduceRatio(uint32_t n, uint32_t m, RateRatio& out);
int ReduceRatio64(uint64_t n, uint64_t m, uint64_t& outN, uint64_t& outM);

// The limits the setters enforce: 0.001 to 250 Mbit/s, and both terms within 1 to 2 000 000 000.
bool RateInRange(double mbps);
bool RatioInRange(uint64_t n, uint64_t m);

// The rate that keeps the packet rate when the packet size changes: rate x newSize / oldSize, reduced.
// Fails for a zero size or a term that no longer fits.
int RateForPacketSize(const RateRatio& rate, uint32_t oldSize, uint32_t newSize, RateRatio& out);

// With the elementary-stream rate held fixed, a new play rate must not be slower than the file's own
// rate carried over to the play packet size: refused when 27 x dn / dm > defaultPacketSize x x / packetSize.
bool EsRateFixedAllows(const RateRatio& defaultRate, uint32_t defaultPacketSize, uint32_t packetSize,
                       double newRateMbps);
constexpr const char* kEsRateTooSlowText = "Clock Rate must be faster than original";
constexpr const char* kCannotCalculateRateText = "Error: cannot calcurate Clock Rate";

}  // namespace orbitrax
