/*
 * Checks the PCR stress dialog at three points: the text that turns an amplitude into a time, the
 * limits that depend on the pattern, and the setting handed back for Apply or Undo. Amplitudes are
 * counts of a 27 MHz clock. The dialog returns a PcrStressSetting and leaves it to the caller to
 * give that to the instrument, which the last test does before it opens a second dialog.
 */
#include "orbitrax/dialogs/CPcrInaccuracyDialog.h"

#include <gtest/gtest.h>

#include "tests/orbitrax/app/InstrumentFixture.h"

namespace orbitrax::dialogs {
namespace {

TEST(PcrInaccuracyDialog, ReadoutOfTheAmplitude) {
    // The value is the amplitude divided by 27 MHz, in a unit that suits its size: 13 ticks are 13
    // / 27 us = 481.48ns, and 54000000 ticks are 2.00s. A minus sign takes the place of a blank.
    // Up to 135000000 ticks, or 5 s, the time is shown; one tick more in either direction gives
    // asterisks. The Japanese text writes micro as two Shift-JIS bytes.
    struct Case {
        int64_t amplitude;
        bool japanese;
        const char* text;
    } cases[] = {
        {.amplitude = 27, .japanese = false, .text = "/ 27MHz :  1.00us"},
        {.amplitude = 27, .japanese = true, .text = "/ 27MHz :  1.00\x83\xCAs"},
        {.amplitude = -27000, .japanese = false, .text = "/ 27MHz : -1.00ms"},
        {.amplitude = 54000000, .japanese = false, .text = "/ 27MHz :  2.00s"},
        {.amplitude = 13, .japanese = false, .text = "/ 27MHz :  481.48ns"},
        {.amplitude = 0, .japanese = false, .text = "/ 27MHz :  0.00ns"},
        {.amplitude = 135000000, .japanese = false, .text = "/ 27MHz :  5.00s"},
        {.amplitude = 135000001, .japanese = false, .text = "/ 27MHz : *****"},
        {.amplitude = -135000001, .japanese = false, .text = "/ 27MHz : *****"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        EXPECT_EQ(CPcrInaccuracyDialog::Readout(c.amplitude, c.japanese), c.text);
    }
}

TEST(PcrInaccuracyDialog, ApplyChecksInOrderPerPattern) {
    using P = StressPattern;
    // Random and Offset pass with period and width 0, since neither is checked for them. Square
    // refuses a negative amplitude, while Offset and Pulse go down to -135000000. For Pulse the
    // width must stay below the period: with period 100, 99 passes and 100 does not.
    struct Case {
        P pattern;
        int64_t period, amplitude, width;
        const char* refusal;
    } cases[] = {
        {.pattern = P::Random, .period = 0, .amplitude = 10, .width = 0, .refusal = ""},
        {.pattern = P::Offset, .period = 0, .amplitude = -135000000, .width = 0, .refusal = ""},
        {.pattern = P::Sine, .period = 4, .amplitude = 10, .width = 0,
         .refusal = "Period is out of limits.\nMin: 5, Max: 3000"},
        {.pattern = P::Saw, .period = 3001, .amplitude = 10, .width = 0,
         .refusal = "Period is out of limits.\nMin: 5, Max: 3000"},
        {.pattern = P::Square, .period = 100, .amplitude = -1, .width = 0,
         .refusal = "Amplitude is out of limits.\nMin: 0, Max: 135000000"},
        {.pattern = P::Pulse, .period = 100, .amplitude = -135000001, .width = 50,
         .refusal = "Amplitude is out of limits.\nMin: -135000000, Max: 135000000"},
        {.pattern = P::Pulse, .period = 100, .amplitude = 10, .width = 100,
         .refusal = "Pulse Width is out of limits.\nMin: 1, Max: (Period - 1)"},
        {.pattern = P::Pulse, .period = 100, .amplitude = 10, .width = 0,
         .refusal = "Pulse Width is out of limits.\nMin: 1, Max: (Period - 1)"},
        {.pattern = P::Pulse, .period = 100, .amplitude = 10, .width = 99, .refusal = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.pattern));
        CPcrInaccuracyDialog d(InstrumentSettings{}, 0x100, 1);
        // The dialog takes the pattern as an index, and the enum values serve as those indexes.
        d.SetPattern(int(c.pattern));
        d.SetPeriod(c.period);
        d.SetAmplitude(c.amplitude);
        d.SetPulseWidth(c.width);
        EXPECT_EQ(d.Check(), c.refusal);
    }
}

TEST(PcrInaccuracyDialog, ControlsFollowThePatternAndApplyOrUndoHandBackTheStress) {
    InstrumentSettings s;
    // 77 is a recognisable stored period, so the end of the test can tell it from the 0 typed
    // later.
    s.m_pcrStressPeriod = 77;
    CPcrInaccuracyDialog d(s, 0x100, 0x101);
    EXPECT_FALSE(d.UndoEnabled());
    d.SetPattern(int(StressPattern::Random));
    EXPECT_FALSE(d.PeriodEnabled());
    EXPECT_FALSE(d.PulseWidthEnabled());
    d.SetPattern(int(StressPattern::Pulse));
    EXPECT_TRUE(d.PeriodEnabled());
    EXPECT_TRUE(d.PulseWidthEnabled());
    d.SetPattern(int(StressPattern::Random));
    d.SetPeriod(0);
    d.SetAmplitude(2700);
    const PcrStressSetting applied = d.Applied();
    EXPECT_TRUE(applied.on);
    EXPECT_EQ(applied.pid, 0x100);
    EXPECT_EQ(applied.pid2, 0x101);
    EXPECT_EQ(applied.pattern, StressPattern::Random);
    EXPECT_EQ(applied.amplitude, 2700);
    EXPECT_EQ(applied.period, 77);  // unused by Random: the stored period stays

    InstrumentFixture f;
    // Once the instrument holds the stress, a dialog opened on its settings offers Undo, which d
    // did not at its opening. Undone returns a setting with the stress off and does not change the
    // instrument itself.
    ASSERT_EQ(f.inst.SetPcrStress(applied), 0);
    CPcrInaccuracyDialog again(f.inst.Settings(), 0x100, 0x101);
    EXPECT_TRUE(again.UndoEnabled());
    EXPECT_FALSE(again.Undone().on);
}

}  // namespace
}  // namespace orbitrax::dialogs
