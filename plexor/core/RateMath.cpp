#include "plexor/core/RateMath.h"

#include <cmath>
#include <cstdio>
#include <numeric>

#include "plexor/core/PlexorTypes.h"

namespace plexor {

namespace {

double Pow10(int e) {
    double r = 1.0;
    for (int i = 0; i < e; ++i) r *= 10.0;
    return r;
}

bool NearWhole(double x) { return std::fabs(x - std::round(x)) < 1e-10; }

}  // namespace

bool RateFromDecimal(double mbps, RateFraction& out) {
    if (!std::isfinite(mbps) || mbps < 0.0 || mbps > 4294.0 * 27.0) return false;
    const double v = mbps / 27.0;
    int k = 0;
    while (k < 8 && v * Pow10(k) <= 1.0) ++k;

    // A repeating decimal: 10^(p+q) v - 10^p v is whole for the period q after a lead p.
    int p = -1;
    int q = 0;
    for (int qq = 1; qq <= 8 && p < 0; ++qq) {
        if (NearWhole(Pow10(k + qq) * v - Pow10(k) * v)) {
            p = k;
            q = qq;
        }
    }
    for (int qq = 1; qq <= 8 && p < 0; ++qq) {
        for (int j = 0; j <= 8 - qq && p < 0; ++j) {
            if (NearWhole(Pow10(k + j + qq) * v - Pow10(k + j) * v)) {
                p = k + j;
                q = qq;
            }
        }
    }
    uint64_t n;
    uint64_t d;
    if (p >= 0) {
        // The difference is whole by construction; rounding it keeps a float error in the two
        // floors from costing a unit.
        n = static_cast<uint64_t>(std::llround(Pow10(p + q) * v - Pow10(p) * v));
        d = static_cast<uint64_t>(std::llround(Pow10(p + q) - Pow10(p)));
    } else {
        n = static_cast<uint64_t>(std::llround(mbps * 1000000.0));
        d = 27000000;
    }
    const uint64_t g = std::gcd(n, d);
    if (g == 0) return false;
    n /= g;
    d /= g;
    if (n > UINT32_MAX || d > UINT32_MAX || d == 0) return false;
    out.num = static_cast<uint32_t>(n);
    out.den = static_cast<uint32_t>(d);
    return true;
}

RateFraction RateFromSlots(uint32_t contractSlots) {
    RateFraction r;
    if (!RateFromDecimal(contractSlots * kSlotMbps, r)) r = RateFraction{};
    return r;
}

uint32_t TsDurationSuperFrames(uint64_t fileSize, uint64_t startOffset, uint32_t initialDelay,
                               uint32_t packetSize, uint32_t rateNum, uint32_t rateDen) {
    if (packetSize == 0 || rateNum == 0 || startOffset > fileSize) return 0;
    // Wider than 64 bits: a few GB at a fine-grained rate denominator overflows 64-bit products.
    using u128 = unsigned __int128;
    const u128 bytes = u128(fileSize - startOffset) + u128(initialDelay) * packetSize;
    const u128 top = bytes * rateDen * 629u;
    const u128 bottom = u128(packetSize) * rateNum * 115200u;
    const u128 sf = (top + bottom - 1) / bottom;
    return sf > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sf);
}

std::string TimeText(uint64_t superFrames) {
    // Rounded to whole milliseconds before the split, so 0.9996 s carries into the seconds
    // instead of showing a fourth digit.
    const double t = static_cast<double>(superFrames) * kSuperFrameSeconds;
    const uint64_t ms = static_cast<uint64_t>(std::llround(t * 1000.0));
    const uint64_t hours = ms / 3'600'000;
    const uint64_t minutes = ms / 60'000 % 60;
    const uint64_t seconds = ms / 1000 % 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu:%03llu", static_cast<unsigned long long>(hours),
                  static_cast<unsigned long long>(minutes), static_cast<unsigned long long>(seconds),
                  static_cast<unsigned long long>(ms % 1000));
    return buf;
}

uint64_t PcrAtPacket(uint64_t refPcr, uint32_t refIndex, int64_t n, uint32_t slots) {
    if (slots == 0) return kNoPcr;
    const int64_t step = (n - static_cast<int64_t>(refIndex)) * kFramePeriodNum;
    int64_t pcr = static_cast<int64_t>(refPcr % static_cast<uint64_t>(kPcrWrap)) +
                  step / (static_cast<int64_t>(slots) * kFramePeriodDen);
    // The clock wraps at 2^33 * 300; a packet ahead of the reference wraps the other way.
    pcr %= kPcrWrap;
    if (pcr < 0) pcr += kPcrWrap;
    return static_cast<uint64_t>(pcr);
}

}  // namespace plexor
