#include "orbitrax/engine/RateClockPlan.h"

namespace orbitrax {

namespace {

using u128 = unsigned __int128;

constexpr uint32_t kExactRMin = 3375;  // phase detector 4000 Hz from 27 MHz
constexpr uint32_t kExactRMax = 6000;  // phase detector 2250 Hz
constexpr uint32_t kRefRMin = 8;
constexpr uint32_t kRefRMax = 16383;
constexpr uint32_t kMaxB = 2047;  // 11-bit B counter

bool MakeWords(u128 N, uint32_t r, uint32_t p, SynthWords& w) {
    u128 b = N / p;
    u128 a = N % p;
    if (b > kMaxB || a >= b) return false;  // the prescaler swallows A of the B cycles
    w.r = r;
    w.p = p;
    w.b = static_cast<uint32_t>(b);
    w.a = static_cast<uint32_t>(a);
    return true;
}

// Best R of [rMin, rMax] for a feedback count N_real = k x R / den, B and A from its whole part. The
// error at the VCO is f_pd x (remainder / den) and f_pd falls as 1 / R, so errors compare as
// remainder / R. The lowest R wins a tie; an exact R ends the search.
bool SearchR(u128 k, u128 den, uint32_t rMin, uint32_t rMax, bool (*pdOk)(uint32_t, const void*),
             const void* ctx, SynthWords& best) {
    bool found = false;
    u128 bestRem = 0;
    uint32_t bestR = 0;
    for (uint32_t r = rMin; r <= rMax; ++r) {
        if (!pdOk(r, ctx)) continue;
        u128 total = k * r;
        u128 whole = total / den;
        u128 rem = total % den;
        SynthWords w;
        if (!MakeWords(whole, r, 64, w)) continue;
        if (!found || rem * bestR < bestRem * r) {
            found = true;
            best = w;
            bestRem = rem;
            bestR = r;
            if (rem == 0) break;
        }
    }
    return found;
}

bool RatePdOk(uint32_t r, const void*) {
    // 2250 Hz <= 27 MHz / R / 2 <= 4000 Hz
    return uint64_t(27000000) <= uint64_t(8000) * r && uint64_t(27000000) >= uint64_t(4500) * r;
}

struct ByteClock {
    uint64_t num, den;  // 27 MHz x num / den
};

bool RefPdOk(uint32_t r, const void* ctx) {
    const ByteClock& c = *static_cast<const ByteClock*>(ctx);
    // 10 kHz <= f_ref / R / 2 <= 40 kHz, f_ref = 27e6 x num / den
    u128 f = u128(27000000) * c.num;
    return f >= u128(20000) * r * c.den && f <= u128(80000) * r * c.den;
}

uint32_t RangeBits(bool eightPath, bool doubling) {
    // Bit 6 halves the doubled clock into the bit rate; bit 7 with bits 4-5 = 1 marks the divide-by-8 stage.
    if (eightPath) return (doubling ? 0xC0u : 0x80u) | 0x10u;
    return (doubling ? 0x40u : 0x00u) | 0x20u;
}

bool ExactAttempt(uint64_t nd, uint64_t m, RateClockPlan& plan) {
    uint64_t mm = m;
    bool eight = false;
    uint32_t d = 0;
    if (!DividerFor(27 * nd, m, d)) {
        if (!DividerFor(27 * nd, 8 * m, d)) return false;
        mm = 8 * m;
        eight = true;
    }
    bool odd = (mm & 1) != 0;
    uint64_t r = odd ? mm : mm / 2;
    if (r < kExactRMin || r > kExactRMax) return false;
    u128 N = u128(odd ? 2 * nd : nd) * d;
    if (!MakeWords(N, static_cast<uint32_t>(r), 64, plan.synth)) return false;
    plan.divider = d;
    plan.eightPath = eight;
    plan.exact = true;
    return true;
}

bool Search(uint64_t nd, uint64_t m, RateClockPlan& plan) {
    // Aims at 27 x n' / m MHz, n' the doubled n only with the doubling flag: without it the board
    // would otherwise run at twice the asked rate.
    uint64_t mm = m;
    bool eight = false;
    uint32_t d = 0;
    if (!DividerFor(27 * nd, m, d)) {
        if (!DividerFor(27 * nd, 8 * m, d)) return false;
        mm = 8 * m;
        eight = true;
    }
    // N_real = V / f_pd = (27e6 n' D / mm) x (2R / 27e6) = 2 n' D R / mm
    if (!SearchR(u128(2) * nd * d, mm, kExactRMin, kExactRMax, RatePdOk, nullptr, plan.synth)) return false;
    plan.divider = d;
    plan.eightPath = eight;
    plan.exact = false;
    return true;
}

}  // namespace

bool DividerFor(uint64_t num, uint64_t den, uint32_t& divider) {
    if (num == 0 || den == 0) return false;
    const u128 n = num, d = den;
    if (n * 1000 < d || n > d * 128) return false;  // below 0.001 or above 128 MHz
    uint64_t limit;
    if (n * 1000 == d)
        limit = 64;
    else if (n <= d * 40)
        limit = 80;
    else if (n < d * 113)
        limit = 112;
    else
        limit = 128;
    u128 q = (u128(limit) * d) / n;
    if (n * q < d * 64)
        q += 1;
    else if (n * q > d * 128)
        q -= 1;
    if (q == 0 || q > 0xFFFF) return false;
    divider = static_cast<uint32_t>(q);
    return true;
}

int PlanRateClock(uint32_t n, uint32_t m, bool doubling, RateClockPlan& plan) {
    if (n == 0 || m == 0) return kClockBadArgument;
    RateClockPlan p;
    p.doubling = doubling;
    uint64_t nd = doubling ? 2ull * n : n;
    if (!ExactAttempt(nd, m, p) && !Search(nd, m, p)) return kClockNoSynthesis;

    // The synthesiser's output, 27 MHz / R x N / 2, picks the VCO band.
    p.highBand = u128(27) * p.synth.N() >= u128(192) * p.synth.r;
    p.rangeBits = RangeBits(p.eightPath, doubling);

    uint64_t madeN = p.synth.N() * (p.eightPath ? 8 : 1);
    uint64_t madeM = uint64_t(p.synth.r) * p.divider * (doubling ? 4 : 2);
    uint64_t rn = 0, rm = 0;
    ReduceRatio64(madeN, madeM, rn, rm);
    if (rn == 0 || rn > UINT32_MAX || rm > UINT32_MAX) return kClockNoSynthesis;
    p.made = RateRatio{static_cast<uint32_t>(rn), static_cast<uint32_t>(rm)};
    plan = p;
    return kClockOk;
}

int PlanByteClockReference(uint64_t num, uint64_t den, SynthWords& words) {
    if (num == 0 || den == 0) return kClockBadArgument;
    // Below 160 kHz even R = 8 leaves the phase detector under 10 kHz.
    if (u128(27000000) * num < u128(160000) * den) return kClockByteClockTooSlow;
    ByteClock clock{num, den};
    // N_real = 54 MHz / f_pd = 54e6 x 2R / (27e6 num / den) = 4 R den / num
    if (!SearchR(u128(4) * den, num, kRefRMin, kRefRMax, RefPdOk, &clock, words)) return kClockNoSynthesis;
    return kClockOk;
}

uint32_t RateSynthModeBits(bool highBand, bool externalReference) {
    if (highBand) return externalReference ? 0x20u : 0xB0u;
    return externalReference ? 0x40u : 0xD0u;
}

}  // namespace orbitrax
