/*
 * Covers two dialogs that work together: the one for miscellaneous settings and the TDT/TOT dialog
 * it opens. Choices stay inside a dialog until Apply writes them to the instrument, and a callback
 * passed to Apply counts how often a new analysis is requested. The time dialog receives the
 * standard through another callback, then checks a user time against the range of that standard.
 * Each test builds its own InstrumentFixture, so stored settings do not carry over from one test
 * to the next.
 */
#include "orbitrax/dialogs/COthersDialog.h"

#include <gtest/gtest.h>

#include "orbitrax/dialogs/CTdtTotDialog.h"
#include "orbitrax/dialogs/DialogTexts.h"
#include "tests/orbitrax/app/InstrumentFixture.h"

namespace orbitrax::dialogs {
namespace {

TEST(OthersDialog, TheButtonsFollowTheStandardAndTheMode) {
    // The position in this table is the index given to ChooseStandard, so the rows must stay in
    // the order of the dialog's own list.
    struct Case {
        const char* standard;
        bool isdb, time;
        const char* timeText;
    } cases[] = {
        {.standard = "ARIB", .isdb = true, .time = true, .timeText = "TDT/TOT"},
        {.standard = "ATSC", .isdb = false, .time = true, .timeText = "STT"},
        {.standard = "DVB", .isdb = false, .time = true, .timeText = "TDT/TOT"},
        {.standard = "MPEG2", .isdb = false, .time = false, .timeText = "TDT/TOT"},
    };
    InstrumentFixture f;
    COthersDialog d(f.inst);
    EXPECT_STREQ(COthersDialog::StandardText(d.StandardIndex()), "ARIB");
    EXPECT_FALSE(d.ExternalRowVisible());
    for (int i = 0; i < COthersDialog::kStandards; ++i) {
        SCOPED_TRACE(cases[i].standard);
        d.ChooseStandard(i);
        EXPECT_STREQ(COthersDialog::StandardText(i), cases[i].standard);
        EXPECT_EQ(d.IsdbEnabled(), cases[i].isdb);
        EXPECT_EQ(d.TimeButtonEnabled(), cases[i].time);
        EXPECT_STREQ(d.TimeButtonText(), cases[i].timeText);
    }
    // Record mode is set before r is built. The external row appears, and the SPI, ISDB and time
    // controls are all disabled.
    f.inst.SetRecordMode(true);
    COthersDialog r(f.inst);
    EXPECT_TRUE(r.ExternalRowVisible());
    EXPECT_FALSE(r.SpiEnabled());
    EXPECT_FALSE(r.IsdbEnabled());
    EXPECT_FALSE(r.TimeButtonEnabled());
}

TEST(OthersDialog, OkStoresAndAnalysesAgainOnlyWhenTheViewChanges) {
    InstrumentFixture f;
    int reanalysed = 0;
    COthersDialog same(f.inst);
    // Nothing was chosen, so Apply succeeds without calling the callback.
    ASSERT_EQ(same.Apply(f.inst, [&] { ++reanalysed; }), 0);
    EXPECT_EQ(reanalysed, 0);

    COthersDialog d(f.inst);
    d.ChooseStandard(2);  // DVB
    d.ChooseNumeric(0);
    d.SetSpiOutput(false);
    // Standard, number format and SPI output all differ now, yet the callback runs once for the
    // whole Apply.
    ASSERT_EQ(d.Apply(f.inst, [&] { ++reanalysed; }), 0);
    EXPECT_EQ(reanalysed, 1);
    EXPECT_EQ(f.inst.Settings().m_standard, ts::StreamType::Dvb);
    EXPECT_EQ(f.inst.Settings().m_numeric, analysis::NumericFormat::Decimal);
    EXPECT_FALSE(f.inst.Settings().m_spiOutput);

    f.EnterRecordMonitoring(OptionBoard::Asi);
    COthersDialog r(f.inst);
    r.ChooseStandard(1);  // ATSC
    r.ChooseEdge(2);
    // While recording is monitored, the chosen standard is found in RecordStreamType and the
    // counter stays at 1: this change asks for no new analysis.
    ASSERT_EQ(r.Apply(f.inst, [&] { ++reanalysed; }), 0);
    EXPECT_EQ(reanalysed, 1);
    EXPECT_EQ(f.inst.RecordStreamType(), ts::StreamType::Atsc);
    EXPECT_EQ(f.inst.Settings().m_externalStartStop, TriggerEdge::Falling);
}

TEST(OthersDialog, TheTimeButtonOpensTdtTotWithTheStandardChosenNow) {
    InstrumentFixture f;
    ts::StreamType handed = ts::StreamType::Mpeg2;
    // The first callback is left empty because this test does not use it. The second one catches
    // the standard; handed starts as Mpeg2 so that the later Atsc must have come from the dialog.
    COthersDialog d(f.inst, {{}, [&](ts::StreamType s) { handed = s; }});
    d.ChooseStandard(1);
    // Apply has not been called, so the standard passed on is the one selected in the dialog, not
    // a stored one.
    d.OpenTdtTot();
    EXPECT_EQ(handed, ts::StreamType::Atsc);
    CTdtTotDialog t(f.inst, handed, 0);
    EXPECT_STREQ(t.GroupText(), "STT");
}

TEST(TdtTotDialog, UserTimeMustFitTheStandardsTimeField) {
    // Each limit is tested on both sides. A 16-bit Modified Julian Date ends at 65535, which is 22
    // April 2038, so one second after 23:59:59 is refused for ARIB. ATSC counts seconds from 6
    // January 1980 in 32 bits, which reaches beyond 2100.
    struct Case {
        ts::StreamType standard;
        LocalMoment at;
        bool accepted;
    } cases[] = {
        {.standard = ts::StreamType::Arib, .at = {2038, 4, 22, 23, 59, 59}, .accepted = true},
        {.standard = ts::StreamType::Arib, .at = {2038, 4, 23, 0, 0, 0}, .accepted = false},
        {.standard = ts::StreamType::Dvb, .at = {1900, 3, 1, 0, 0, 0}, .accepted = true},
        {.standard = ts::StreamType::Dvb, .at = {1900, 2, 28, 23, 59, 59}, .accepted = false},
        {.standard = ts::StreamType::Atsc, .at = {1980, 1, 6, 0, 0, 0}, .accepted = true},
        {.standard = ts::StreamType::Atsc, .at = {1980, 1, 5, 23, 59, 59}, .accepted = false},
        {.standard = ts::StreamType::Atsc, .at = {2100, 1, 1, 0, 0, 0}, .accepted = true},
    };
    InstrumentFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.year);
        CTdtTotDialog d(f.inst, c.standard, 0);
        // Mode 2 is the user time, the mode in which the date and time pickers count.
        d.ChooseMode(2);
        d.SetDate(c.at.year, c.at.month, c.at.day);
        d.SetTime(c.at.hour, c.at.minute, c.at.second);
        EXPECT_EQ(d.Check() == nullptr, c.accepted);
        d.ChooseMode(1);  // the pickers are off: no date is checked
        EXPECT_EQ(d.Check(), nullptr);
    }
}

TEST(TdtTotDialog, OkStoresTheModeAndTheUserTimeWhichTheNextOpeningShows) {
    InstrumentFixture f;
    CTdtTotDialog d(f.inst, ts::StreamType::Arib, 0);
    d.ChooseMode(2);
    EXPECT_TRUE(d.PickersEnabled());
    d.SetDate(2030, 6, 15);
    d.SetTime(12, 34, 56);
    ASSERT_TRUE(d.Accept(f.ui));
    ASSERT_EQ(d.Apply(f.inst), 0);
    EXPECT_EQ(f.inst.Settings().m_timePacketMode, TimePacketMode::User);
    // A second dialog on the same instrument can show this date only if Apply stored it.
    CTdtTotDialog again(f.inst, ts::StreamType::Arib, 0);
    EXPECT_EQ(again.At().year, 2030);
    EXPECT_EQ(again.At().day, 15);
    EXPECT_EQ(again.At().hour, 12);
    EXPECT_EQ(again.At().second, 56);
}

}  // namespace
}  // namespace orbitrax::dialogs
