/*
 * Checks the stress waveforms value by value, the pseudo-random sequence through its state, and
 * the limits on the settings. A CPcrStress keeps its position: a call to StressValue returns one
 * step and moves on, so the values are read in order from a newly built object. CheckStressLimits
 * is tested apart from the generator and answers 0, or -1 with the name of the field it refuses.
 */
#include "orbitrax/engine/CPcrStress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using orbitrax::CPcrStress;
using orbitrax::PcrStressSettings;

// Returns the first n values of a new generator. With the default period of 8, ten values cover
// one full period and the first two steps of the next, which shows that the waveform starts again.
std::vector<double> Steps(orbitrax::StressPattern pattern, int n, int32_t a = 1000, int32_t t = 8, int32_t w = 3) {
    PcrStressSettings s;
    s.pid = 0x100;
    s.pattern = pattern;
    s.amplitude = a;
    s.period = t;
    s.pulseWidth = w;
    CPcrStress stress(s, 0);
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(stress.StressValue());
    return v;
}

TEST(StressValue, Waveforms) {
    // One step of eight is 45 degrees, whose sine is sqrt(0.5), so steps 1 and 3 of the sine are
    // about 707.1.
    const double r = 1000 * std::sqrt(0.5);
    struct Case {
        const char* name;
        orbitrax::StressPattern pattern;
        std::vector<double> values;
    } cases[] = {
        {"sine", orbitrax::StressPattern::Sine, {0, r, 1000, r, 0, -r, -1000, -r, 0, r}},
        {"square", orbitrax::StressPattern::Square, {1000, 1000, 1000, 1000, -1000, -1000, -1000, -1000, 1000, 1000}},
        {"triangle", orbitrax::StressPattern::Triangle, {0, 500, 1000, 500, 0, -500, -1000, -500, 0, 500}},
        {"pulse", orbitrax::StressPattern::Pulse, {1000, 1000, 1000, -1000, -1000, -1000, -1000, -1000, 1000, 1000}},
        {"saw", orbitrax::StressPattern::Saw, {0, 250, 500, 750, 1000, 1250, 1500, 1750, 0, 250}},
        {"offset", orbitrax::StressPattern::Offset, std::vector<double>(10, 1000)},
    };
    for (const auto& c : cases) {
        auto got = Steps(c.pattern, 10);
        ASSERT_EQ(got.size(), c.values.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], 1e-6) << c.name << " step " << i;
    }
}

TEST(StressValue, OddPeriodSplitsAtTheRealHalf) {
    // T = 5: +A while 2n < 5.
    auto got = Steps(orbitrax::StressPattern::Square, 5, 10, 5);
    // 2n is 0, 2 and 4 for the first three steps and 6 and 8 for the others. Comparing n with the
    // integer half, 2, would give just two positive steps.
    EXPECT_EQ(got, (std::vector<double>{10, 10, 10, -10, -10}));
}

TEST(StressValue, RandomSequenceAndRange) {
    PcrStressSettings s;
    s.pattern = orbitrax::StressPattern::Random;
    s.amplitude = 1 << 23;  // value = q - 2^23 exactly
    CPcrStress stress(s, 0);
    // The state moves first, q = q x 253 + 1 modulo 2^24, and the value is then taken from the new
    // q, so seed 0 shows up as 1 and not as 0.
    EXPECT_EQ(stress.StressValue(), 1.0 - (1 << 23));      // q = 1
    EXPECT_EQ(stress.StressValue(), 254.0 - (1 << 23));    // q = 254
    EXPECT_EQ(stress.StressValue(), 64263.0 - (1 << 23));  // q = 254 x 253 + 1
    EXPECT_EQ(stress.RandomState(), 64263u);

    // Seeds whose 32-bit product would overflow: the state stays 24-bit and the value within +-A.
    for (uint32_t seed : {0xFFFFFFu, 1765000000u, 0xFFFFFFFFu}) {
        s.amplitude = 135000000;
        CPcrStress big(s, seed);
        double lo = 0, hi = 0;
        for (int i = 0; i < 200000; ++i) {
            double v = big.StressValue();
            ASSERT_LT(big.RandomState(), 1u << 24);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_GE(lo, -135000000.0) << seed;
        // The range is half open: q = 0 gives -A, but the largest q, 2^24 - 1, gives A - A / 2^23,
        // about 16 below A.
        EXPECT_LT(hi, 135000000.0) << seed;
        EXPECT_LT(lo, -130000000.0) << seed;  // and it does cover the range
        EXPECT_GT(hi, 130000000.0) << seed;
    }
    // 0xFFFFFF: (2^24 - 1) x 253 + 1 = -252 mod 2^24.
    CPcrStress wrap(s, 0xFFFFFF);
    wrap.StressValue();
    EXPECT_EQ(wrap.RandomState(), (1u << 24) - 252);
}

TEST(StressLimits, Table) {
    struct Case {
        const char* name;
        // Plain integers let the table hold a pattern number outside the known ones, such as 7;
        // the cast to the enum comes just before the check.
        int pid, pattern;
        int32_t a, t, w;
        const char* field;  // nullptr when accepted
    } cases[] = {
        {"defaults on a PID", 0x100, 0, 0, 100, 50, nullptr},
        {"top PID", 8191, 1, 135000000, 3000, 50, nullptr},
        {"PID too high", 8192, 1, 10, 100, 50, "PID"},
        {"no PID", -1, 1, 10, 100, 50, "PID"},
        {"amplitude too high", 1, 0, 135000001, 100, 50, "amplitude"},
        {"negative sine", 1, 0, -1, 100, 50, "amplitude"},
        {"negative pulse", 1, 3, -135000000, 100, 50, nullptr},
        {"negative offset", 1, 6, -135000000, 0, 0, nullptr},
        {"offset beyond", 1, 6, -135000001, 0, 0, "amplitude"},
        {"period too short", 1, 2, 10, 4, 1, "period"},
        {"period too long", 1, 4, 10, 3001, 1, "period"},
        {"random ignores period", 1, 5, 10, 0, 0, nullptr},
        {"width at the period", 1, 3, 10, 100, 100, "pulse width"},
        {"width zero", 1, 3, 10, 100, 0, "pulse width"},
        {"width 2999 under 3000", 1, 3, 10, 3000, 2999, nullptr},
        {"unknown pattern", 1, 7, 10, 100, 50, "pattern"},
    };
    for (const auto& c : cases) {
        // Period and width count just for the patterns that use them: random and offset pass with
        // both at 0, while a pulse needs a width from 1 to one below its period.
        PcrStressSettings s{c.pid, static_cast<orbitrax::StressPattern>(c.pattern), c.a, c.t, c.w};
        // The preset text makes sure that a name found after a refusal was stored by this very
        // call.
        const char* field = "unset";
        int rc = orbitrax::CheckStressLimits(s, &field);
        if (c.field) {
            EXPECT_EQ(rc, -1) << c.name;
            EXPECT_STREQ(field, c.field) << c.name;
        } else {
            EXPECT_EQ(rc, 0) << c.name;
        }
    }
}

}  // namespace
