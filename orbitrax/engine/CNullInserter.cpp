#include "orbitrax/engine/CNullInserter.h"

#include <algorithm>
#include <numeric>

#include "ts/NullPacket.h"

namespace orbitrax {

namespace {

// Cancels every factor of the numerator against every factor of the denominator: afterwards no prime
// divides both products, so they are the fraction in lowest terms (each factor fits 32 bits, their
// products need up to 96).
void CancelFactors(uint64_t (&num)[3], uint64_t (&den)[3]) {
    for (uint64_t& a : num) {
        for (uint64_t& b : den) {
            const uint64_t g = std::gcd(a, b);
            if (g > 1) a /= g, b /= g;
        }
    }
}

}  // namespace

InsertionPatternResult InsertionPattern(const RateRatio& play, const RateRatio& defaultRate,
                                        uint32_t packetSize, uint32_t defaultPacketSize) {
    InsertionPatternResult out;
    using u128 = unsigned __int128;
    // Packets per second played (v) against packets the file needs (u), as whole numbers in lowest terms so
    // that the expansion below starts small.
    uint64_t played[3] = {play.num, defaultRate.den, defaultPacketSize};
    uint64_t needed[3] = {play.den, defaultRate.num, packetSize};
    const u128 unreduced = u128(needed[0]) * needed[1] * needed[2];
    if (unreduced == 0 || !(unreduced < u128(played[0]) * played[1] * played[2])) return out;
    CancelFactors(played, needed);
    u128 v = u128(played[0]) * played[1] * played[2];
    u128 u = u128(needed[0]) * needed[1] * needed[2];

    u128 whole = v / u;
    out.k = static_cast<uint32_t>(std::min<u128>(whole - 1, UINT32_MAX));
    u128 r = v % u;
    if (r == 0) return out;
    // Greedy unit fractions: r/u = 1/p + (r p - u)/(u p) with p the smallest period not above r/u.
    while (u % r != 0 && out.periods.size() < kMaxInsertionPeriods) {
        u128 p = u / r + 1;
        if (p > UINT32_MAX || u > UINT64_MAX / p) break;
        out.periods.push_back(static_cast<uint32_t>(p));
        r = r * p - u;
        u = u * p;
    }
    if (out.periods.size() < kMaxInsertionPeriods) {
        // An exact end adds its last period; a cut-off one adds the next greedy period, which stays below
        // the rest (u / r rounded down would insert more than the rest and slow the ES rate down).
        u128 last = u % r == 0 ? u / r : u / r + 1;
        if (last <= UINT32_MAX) out.periods.push_back(static_cast<uint32_t>(last));
    }
    return out;
}

PlayClockSetup ChoosePlayClock(const PlayClockInputs& in) {
    PlayClockSetup s;
    if (in.partialTs) {
        s.internalReference = true;
        s.synthRate = RateRatio{200, 27};
        s.insertion = false;
        s.timeBase = in.play;
        return s;
    }
    s.synthRate = in.play;
    s.insertion = !in.nonTs && in.packetSize != 0 && (in.esRateFixed || (in.isdbTsb && in.isdbtConvert));
    s.timeBase = s.insertion ? in.defaultRate : in.play;
    return s;
}

uint32_t CNullInserter::NullsAfterPacket() {
    ++m_count;
    for (uint32_t p : m_pattern.periods) {
        if (p != 0 && m_count % p == 0) ++m_pending;
    }
    uint32_t n = m_pattern.k;
    if (m_pending > 0) {
        --m_pending;
        ++n;
    }
    return n;
}

int MakeNullPacket(std::span<uint8_t> out, std::span<const uint8_t> lastSent) {
    if (out.empty() || out.size() > kNullTemplateSize) return -1;
    ts::WriteNullPacket(out);
    if (out.size() == 204 && lastSent.size() >= 196) {
        std::copy(lastSent.begin() + 188, lastSent.begin() + 196, out.begin() + 188);
        out[188] &= static_cast<uint8_t>(~0x06);
        out[189] &= 0x0F;
    }
    return 0;
}

}  // namespace orbitrax
