#include "orbitrax/engine/RateRatio.h"

#include <cmath>
#include <numeric>

namespace orbitrax {

namespace {

long double Pow10(int e) {
    long double v = 1.0L;
    for (int i = 0; i < e; ++i) v *= 10.0L;
    return v;
}

// Whole to within 1e-10, plus what the rounding of a typed double can account for at this size.
bool IsWhole(long double v) {
    long double tolerance = 1e-10L + std::fabs(v) * 1e-15L;
    return std::fabs(v - std::roundl(v)) <= tolerance;
}

bool Fits(uint64_t n, uint64_t m, RateRatio& out) {
    if (n == 0 || m == 0 || n > UINT32_MAX || m > UINT32_MAX) return false;
    out.num = static_cast<uint32_t>(n);
    out.den = static_cast<uint32_t>(m);
    return true;
}

}  // namespace

const char* ClockResultText(int code) {
    switch (code) {
        case kClockOk:
            return "OK";
        case kClockBadArgument:
        case kClockNoSynthesis:
            return kCannotCalculateRateText;
        case kClockBusError:
            return "Hardware Error";
        case kClockByteClockTooSlow:
            return "External clock is too slow: the byte clock must be at least 160 kHz (1.28 Mbit/s).";
        case kClockBadSource:
            return "Invalid clock source";
        case kClockOutOfRange:
            return "out of range";
        default:
            return "Unknown clock error";
    }
}

int ReduceRatio64(uint64_t n, uint64_t m, uint64_t& outN, uint64_t& outM) {
    if (m == 0) return kClockBadArgument;
    const uint64_t g = std::gcd(n, m);
    outN = n / g;
    outM = m / g;
    return kClockOk;
}

int ReduceRatio(uint32_t n, uint32_t m, RateRatio& out) {
    uint64_t rn = 0, rm = 0;
    if (ReduceRatio64(n, m, rn, rm) != kClockOk) return kClockBadArgument;
    out.num = static_cast<uint32_t>(rn);
    out.den = static_cast<uint32_t>(rm);
    return kClockOk;
}

int RateToRatio(double mbps, RateRatio& out) {
    if (!std::isfinite(mbps) || mbps <= 0.0) return kClockBadArgument;
    const long double a = static_cast<long double>(mbps) / 27.0L;

    // Decimal shape: s shifts bring a above 1, then the shortest repeating tail within eight digits. A
    // finite decimal is the tail "0" of period d, so both searches are one: p = d with j = 0 first.
    int s = 0;
    while (s < 8 && a * Pow10(s) <= 1.0L) ++s;

    auto tryShape = [&](int j, int p, RateRatio& r) {
        const int k = s + j;
        const int e = k + p;
        long double diff = a * Pow10(e) - a * Pow10(k);
        if (!IsWhole(diff)) return false;
        // The difference of the floors equals the whole difference; rounding it avoids a floor that a
        // rounding error put one below.
        uint64_t n = static_cast<uint64_t>(std::llroundl(diff));
        uint64_t m = static_cast<uint64_t>(std::llroundl(Pow10(e) - Pow10(k)));
        uint64_t rn = 0, rm = 0;
        ReduceRatio64(n, m, rn, rm);
        return Fits(rn, rm, r);
    };

    for (int d = 1; d <= 8; ++d) {
        if (tryShape(0, d, out)) return kClockOk;
    }
    for (int p = 1; p <= 8; ++p) {
        for (int j = 0; p + j <= 8; ++j) {
            if (tryShape(j, p, out)) return kClockOk;
        }
    }

    long double whole = std::roundl(static_cast<long double>(mbps) * 1e6L);
    if (whole < 1.0L || whole > 4e18L) return kClockBadArgument;
    uint64_t rn = 0, rm = 0;
    ReduceRatio64(static_cast<uint64_t>(whole), 27000000, rn, rm);
    return Fits(rn, rm, out) ? kClockOk : kClockBadArgument;
}

bool RateInRange(double mbps) {
    return std::isfinite(mbps) && mbps >= kMinRateMbps && mbps <= kMaxRateMbps;
}

bool RatioInRange(uint64_t n, uint64_t m) {
    return n >= kMinRatioTerm && n <= kMaxRatioTerm && m >= kMinRatioTerm && m <= kMaxRatioTerm;
}

int RateForPacketSize(const RateRatio& rate, uint32_t oldSize, uint32_t newSize, RateRatio& out) {
    if (oldSize == 0 || newSize == 0 || rate.den == 0) return kClockBadArgument;
    uint64_t rn = 0, rm = 0;
    ReduceRatio64(uint64_t(rate.num) * newSize, uint64_t(rate.den) * oldSize, rn, rm);
    return Fits(rn, rm, out) ? kClockOk : kClockBadArgument;
}

bool EsRateFixedAllows(const RateRatio& defaultRate, uint32_t defaultPacketSize, uint32_t packetSize,
                       double newRateMbps) {
    if (packetSize == 0 || defaultRate.den == 0) return true;  // Non TS: no elementary streams to hold
    long double original = 27.0L * defaultRate.num / defaultRate.den;
    long double carried = static_cast<long double>(defaultPacketSize) * newRateMbps / packetSize;
    return !(original > carried);
}

}  // namespace orbitrax
