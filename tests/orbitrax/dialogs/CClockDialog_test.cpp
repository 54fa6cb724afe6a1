/*
 * Checks the clock dialog, its rate fields and the default clock dialog. Rates are held as a ratio
 * of 27 Mbit/s: typed text is turned into a reduced ratio or refused with a message, Accept
 * validates and keeps the choice, and only the static Apply, given the result of Take, writes to
 * the instrument. Callbacks passed to the clock dialog stand for the default rate and reference
 * dialogs it opens. The tests follow that order and check the limits, the locks and the stored
 * settings.
 */
#include "orbitrax/dialogs/CClockDialog.h"

#include <gtest/gtest.h>

#include "orbitrax/dialogs/CDefaultClockDialog.h"
#include "orbitrax/dialogs/DialogTexts.h"
#include "tests/orbitrax/dialogs/DialogsTestSupport.h"

namespace orbitrax::dialogs {
namespace {

struct RatioCase {
    const char* num;
    const char* den;
    const char* refusal;  // nullptr: accepted
};

// The rate is 27 times the ratio, in Mbit/s. 1/27000 gives exactly 0.001 and 250/27 exactly 250,
// both accepted, and one step beyond either is refused. A zero denominator is refused like any
// other rate outside the limits, with no message of its own here.
TEST(ClockDialog, RefusesRatesOutsideTheLimitsAndAcceptsTheirEdges) {
    const RatioCase cases[] = {
        {.num = "1", .den = "27000", .refusal = nullptr},                 // 0.001000
        {.num = "1", .den = "27001", .refusal = kDataRateOutOfRange},
        {.num = "250", .den = "27", .refusal = nullptr},                  // 250.000000
        {.num = "251", .den = "27", .refusal = kDataRateOutOfRange},
        {.num = "0", .den = "1", .refusal = kDataRateOutOfRange},
        {.num = "1", .den = "0", .refusal = kDataRateOutOfRange},
        {.num = "4000000000", .den = "4000000000", .refusal = nullptr},   // reduces to 1/1
        {.num = "2000000001", .den = "1999999999", .refusal = kDataRateOutOfRange},  // terms beyond the synthesiser's
    };
    InstrumentFixture f;
    for (const RatioCase& c : cases) {
        SCOPED_TRACE(std::string(c.num) + "/" + c.den);
        // The instrument is shared by the cases because Check alone changes nothing in it; the
        // dialog is new so that no typed text carries over.
        CClockDialog d(f.inst);
        d.Rate().TypeNumerator(c.num);
        d.Rate().TypeDenominator(c.den);
        const char* refusal = d.Check();
        EXPECT_STREQ(refusal ? refusal : "", c.refusal ? c.refusal : "");
    }
}

TEST(ClockDialog, LeavingTheFieldsReducesTheRatioConvertsTheRateAndKeepsTextOnErrors) {
    CRateFields f({1, 1});
    f.TypeNumerator("500");
    f.TypeDenominator("1000");
    // 500/1000 reduces to 1/2, and 27 * 1/2 is 13.5.
    EXPECT_EQ(f.LeaveRatio(), nullptr);
    EXPECT_EQ(f.NumeratorText(), "1");
    EXPECT_EQ(f.DenominatorText(), "2");
    EXPECT_EQ(f.RateText(), "13.500000");

    f.TypeDenominator("0");
    // After a failed conversion the typed "0" stays for the user to correct and the rate keeps its
    // last good value.
    EXPECT_STREQ(f.LeaveRatio(), kDivideByZero);
    EXPECT_EQ(f.NumeratorText(), "1");
    EXPECT_EQ(f.DenominatorText(), "0");
    EXPECT_EQ(f.RateText(), "13.500000");

    f.TypeRate("3.857142857142857");  // 27/7
    // The typed rate divided by 27 is 0.142857..., which becomes 1/7 although the text has a
    // limited number of digits.
    EXPECT_EQ(f.Commit(), nullptr);
    EXPECT_EQ(f.NumeratorText(), "1");
    EXPECT_EQ(f.DenominatorText(), "7");

    f.TypeRate("fast");
    EXPECT_STREQ(f.Commit(), kCannotCalculateRateText);
    EXPECT_EQ(f.RateText(), "fast");
    // The ratio still belongs to the last rate that could be read.
    EXPECT_EQ(f.DenominatorText(), "7");
}

TEST(ClockDialog, FixedEsRateRefusesARateBelowTheFilesOwn) {
    InstrumentFixture f;
    f.inst.SetDefaultRate(1, 2);  // 13.5 Mbit/s at 188 bytes
    CClockDialog d(f.inst);
    d.SetEsRateFixed(true);
    d.Rate().TypeNumerator("1");
    d.Rate().TypeDenominator("3");
    // 1/3 is 9 Mbit/s, below the file's 13.5, and is refused. The file's own 1/2 passes, as the
    // limit itself is allowed, and with the flag off 1/3 passes too.
    EXPECT_STREQ(d.Check(), kSlowerThanOriginal);
    d.Rate().TypeDenominator("2");
    EXPECT_EQ(d.Check(), nullptr);
    d.SetEsRateFixed(false);
    d.Rate().TypeDenominator("3");
    EXPECT_EQ(d.Check(), nullptr);
}

TEST(ClockDialog, OkAppliesRateSourceReferenceAndFixedFlag) {
    InstrumentFixture f;
    f.inst.SetDefaultRate(1, 4);
    CClockDialog d(f.inst, {{}, [](ReferenceChoice& c) {
                                c = ReferenceChoice::Of(ExternalReference::IsdbtIfft);
                                return true;
                            }});
    EXPECT_FALSE(d.ReferenceEnabled());
    d.ChooseReference();  // the button is disabled while "ExtRef" is not chosen
    EXPECT_EQ(d.ReferenceText(), "10.0");
    // The reference can be chosen only with this source; the earlier call had no effect and left
    // 10.0.
    d.ChooseSource(CClockDialog::Source::ExtRef);
    d.ChooseReference();
    EXPECT_EQ(d.ReferenceText(), "8.1");
    d.Rate().TypeRate("19.392658");
    d.SetEsRateFixed(true);
    ASSERT_TRUE(d.Accept(f.ui));
    // Accept alone leaves the instrument as it was; the settings change here.
    ASSERT_EQ(CClockDialog::Apply(f.inst, d.Take()), 0);
    const InstrumentSettings& s = f.inst.Settings();
    // The source and the reference combine: ExtRef with this reference is stored as a clock source
    // of its own.
    EXPECT_EQ(s.m_clockSource, ClockSource::ExtRefIfft);
    EXPECT_EQ(s.m_extRefSelect, ExternalReference::IsdbtIfft);
    // 27 * 512/1701 is about 8.127, which the dialog shows as "8.1".
    EXPECT_EQ(s.m_extRefNum, 512u);
    EXPECT_EQ(s.m_extRefDen, 1701u);
    // The typed rate is stored as a ratio, so it is compared within a tolerance.
    EXPECT_NEAR(s.RateMbps(), 19.392658, 1e-6);
    EXPECT_TRUE(s.m_esRateFixed);
}

TEST(ClockDialog, ThreeTenPortLocksTheRateAndTheExternalClocks) {
    InstrumentFixture f;
    f.inst.SetOptionBoard(OptionBoard::Smpte310m);
    ASSERT_TRUE(f.inst.Is310mPortMode());
    CClockDialog d(f.inst, {[](RateRatio& r) {
                                r = {1, 2};
                                return true;
                            },
                            {}});
    EXPECT_TRUE(d.RateLocked());
    EXPECT_FALSE(d.ExternalClocksEnabled());
    // The choice is ignored without a message and the source stays Internal.
    d.ChooseSource(CClockDialog::Source::ExtParallel);
    EXPECT_EQ(d.ChosenSource(), CClockDialog::Source::Internal);
    const std::string before = d.Rate().RateText();
    d.DefaultRate();  // a locked rate does not take the new default
    EXPECT_EQ(d.Rate().RateText(), before);
}

TEST(ClockDialog, DefaultClockKeepsThePacketRateWhenTheSizeChanges) {
    InstrumentSettings s;
    s.m_defaultRateNum = 4637;
    s.m_defaultRateDen = 6456;
    CDefaultClockDialog d(s);
    EXPECT_EQ(d.SizeIndex(), 0);
    const double before = d.Rate().Mbps();
    ASSERT_EQ(d.ChooseSize(1), nullptr);
    // Packets per second stay the same, so the bit rate grows with the packet size: 27 * 4637/6456
    // is about 19.393 Mbit/s at 188 bytes and about 21.043 at 204.
    EXPECT_NEAR(d.Rate().Mbps(), before * 204 / 188, 1e-9);
    // 204/188 is 51/47, so the expected ratio is 236487/303432; dividing both factors by 4 keeps
    // the terms small.
    EXPECT_EQ(d.Rate().RateText(), CRateFields::RateTextOf({4637u * 204 / 4, 6456u * 188 / 4}));

    InstrumentFixture f;
    ASSERT_TRUE(d.Accept(f.ui));
    ASSERT_EQ(CDefaultClockDialog::Apply(f.inst, d.Take()), 0);
    EXPECT_EQ(f.inst.Settings().m_defaultPacketSize, 204);
    EXPECT_NEAR(27.0 * f.inst.Settings().m_defaultRateNum / f.inst.Settings().m_defaultRateDen, before * 204 / 188,
                1e-9);
}

TEST(ClockDialog, DefaultRateButtonShowsTheNewDefault) {
    InstrumentFixture f;
    CClockDialog d(f.inst, {[](RateRatio& r) {
                                r = {1, 3};
                                return true;
                            },
                            {}});
    d.DefaultRate();
    EXPECT_EQ(d.Rate().NumeratorText(), "1");
    EXPECT_EQ(d.Rate().DenominatorText(), "3");
    EXPECT_EQ(d.Rate().RateText(), "9.000000");
}

}  // namespace
}  // namespace orbitrax::dialogs
