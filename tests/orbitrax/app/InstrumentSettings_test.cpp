/*
 * Exercises the setters of InstrumentSettings on plain values, with no instrument or engine behind
 * them. The first test hands each setter something just outside its range and expects both the
 * refusal code and an unchanged object. The second feeds accepted values, some at the edge of the
 * range, and checks what is stored, including the reduction of a rate.
 */
#include "orbitrax/app/InstrumentSettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The settings' own rules, without an instrument: a refused value changes nothing at all.
TEST(InstrumentSettings, RefusedValuesLeaveTheWholeValueAsItWas) {
    struct Case {
        const char* name;
        std::function<int(InstrumentSettings&)> set;
    };
    // Many cases sit one step past a limit. A base of 1 << 33 needs 34 bits, PID 0x2000 needs 14,
    // and 135000001 ticks of a 27 MHz clock are one more than five seconds.
    const Case cases[] = {
        {"PCR base of 34 bits", [](InstrumentSettings& s) { return s.SetPcrInitial(uint64_t{1} << 33, 0); }},
        {"PCR extension 512", [](InstrumentSettings& s) { return s.SetPcrInitial(0, 512); }},
        {"stress pattern 7",
         [](InstrumentSettings& s) {
             return s.SetPcrStress({.on = true, .pid = 0x100, .pattern = static_cast<orbitrax::StressPattern>(7)});
         }},
        {"stress PID 0x2000", [](InstrumentSettings& s) { return s.SetPcrStress({.on = true, .pid = 0x2000}); }},
        {"stress second PID -2", [](InstrumentSettings& s) { return s.SetPcrStress({.on = true, .pid2 = -2}); }},
        {"stress amplitude past five seconds",
         [](InstrumentSettings& s) { return s.SetPcrStress({.on = true, .pid = 0x100, .amplitude = 135000001}); }},
        {"stress amplitude -2^31",
         [](InstrumentSettings& s) {
             // -2^31 has no positive counterpart in 32 bits, so a range check that simply negated
             // the amplitude would overflow on it.
             return s.SetPcrStress({.on = true, .pid = 0x100, .pattern = orbitrax::StressPattern::Offset,
                                    .amplitude = INT32_MIN});
         }},
        {"stress period 0 of a sine",
         [](InstrumentSettings& s) { return s.SetPcrStress({.on = true, .pid = 0x100, .period = 0}); }},
        {"stress period 3001 of a saw",
         [](InstrumentSettings& s) {
             return s.SetPcrStress({.on = true, .pid = 0x100, .pattern = orbitrax::StressPattern::Saw, .period = 3001});
         }},
        {"reference ratio 0/1",
         [](InstrumentSettings& s) { return s.SetExternalReference(ExternalReference::UserRatio, 0, 1); }},
        {"reference -1",
         [](InstrumentSettings& s) { return s.SetExternalReference(static_cast<ExternalReference>(-1), 1, 1); }},
        {"default rate 5/0", [](InstrumentSettings& s) { return s.SetDefaultRate(5, 0); }},
        {"D-valid without P-sync", [](InstrumentSettings& s) { return s.SetDvalidOn(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentSettings s;
        EXPECT_EQ(c.set(s), kInstrumentRefused);
        // Comparing the whole object catches a setter that stores one argument before refusing
        // another, such as the 5 of the rate 5/0.
        EXPECT_EQ(s, InstrumentSettings{});
    }
}

TEST(InstrumentSettings, AcceptedValuesAndWhatTheyCarryAlong) {
    InstrumentSettings s;
    ASSERT_EQ(s.SetDefaultRate(2 * 2048, 2 * 1701), kInstrumentOk);
    EXPECT_EQ(s.m_defaultRateNum, 2048u);  // reduced
    EXPECT_EQ(s.m_defaultRateDen, 1701u);
    // 0x1FFF is the largest 13-bit PID, and -1 is accepted as the second PID where -2 is refused
    // above.
    const PcrStressSetting stress{.on = true, .pid = 0x1FFF, .pid2 = -1, .pattern = orbitrax::StressPattern::Random,
                                  .amplitude = -5, .period = 7, .pulseWidth = 3};
    ASSERT_EQ(s.SetPcrStress(stress), kInstrumentOk);
    EXPECT_EQ(s.PcrStress(), stress);
    // An enumerator past the known ones is taken as a user ratio, while -1 is refused in the test
    // above.
    ASSERT_EQ(s.SetExternalReference(static_cast<ExternalReference>(9), 7, 9), kInstrumentOk);  // a user ratio
    EXPECT_EQ(s.m_extRefNum, 7u);
    EXPECT_NEAR(InstrumentSettings{}.RateMbps(), 27.0, 1e-12);
    EXPECT_TRUE(IsOutputPacketSize(192) && IsOutputPacketSize(0) && !IsOutputPacketSize(189));
    // Halving the denominator doubles the ratio, from about 0.718 to 1.436, and both are accepted.
    // The match is exact: 6455 is one off and fails.
    EXPECT_TRUE(IsVsbRate(4637, 6456) && IsVsbRate(4637, 3228) && !IsVsbRate(4637, 6455));
}

}  // namespace
