/*
 * Checks how the instrument stores its settings, refuses values that break a rule, and fits
 * changes around a running playback, monitor or capture. Play-side setters ask a running playback
 * to stop and poll for its end; record-side setters are refused during a capture and otherwise
 * restart the monitor around the new value. The fixture's engine and user interface log calls,
 * questions, beeps and pane refreshes, so tests see side effects as well as stored values. Tests
 * that give the instrument a window of their own must take it away again before they end.
 */
#include "orbitrax/app/CInstrument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "InstrumentFixture.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/DriveMap.h"
#include "platform/Event.h"
#include "platform/MessageQueue.h"
#include "platform/Uptime.h"

namespace {

// Joins the test base with the shared fixture, so test bodies use inst, ui, engine and the poll
// counters directly. GoogleTest builds a new object for each test, so no setting carries over
// between tests.
class CInstrumentTest : public ::testing::Test, public InstrumentFixture {};

TEST_F(CInstrumentTest, ConstructionAppliesTheDefaults) {
    const InstrumentSettings& s = inst.Settings();
    EXPECT_EQ(s.m_standard, ts::StreamType::Arib);
    EXPECT_EQ(s.m_dataFolder, "E:");
    EXPECT_EQ(s.m_presetFolder, "E:");
    EXPECT_EQ(s.m_packetSize, 188);
    // The rate is a fraction of 27 Mbps, as SetRateMbps shows further down: 13.5 is stored as 1/2,
    // so the default 1/1 stands for 27 Mbps.
    EXPECT_EQ(s.m_rateNum, 1u);
    EXPECT_EQ(s.m_rateDen, 1u);
    EXPECT_EQ(s.m_pcrStressPid, -1);
    EXPECT_EQ(s.m_pcrStressPeriod, 100);
    EXPECT_EQ(s.m_pcrStressPulseWidth, 50);
    EXPECT_EQ(s.m_psyncInterval, 188);
    EXPECT_EQ(s.m_dvalidWidth, 188);
    EXPECT_EQ(s.m_positionUnit, PositionUnit::Packets);
    EXPECT_EQ(s.m_level, orbitrax::SignalLevel::Ecl);
    EXPECT_EQ(s.m_format, DataFormat::Parallel);
    EXPECT_EQ(s.m_asiFormat, AsiFormat::Packet);
    EXPECT_EQ(s.m_piClock, PiClock::X1);
    EXPECT_EQ(s.m_recordSizeMB, 50);
    EXPECT_TRUE(s.m_loop);
    EXPECT_TRUE(s.m_update);
    EXPECT_EQ(inst.RemoteSocket(), (RemoteSocketSettings{.port = 49152, .txTerm = 2, .rxTerm = 0}));
    EXPECT_TRUE(inst.RamReload());
    // The event that marks the end of a run starts unsignalled, even though no run has taken
    // place.
    EXPECT_FALSE(inst.RunDone().IsSignalled());
    EXPECT_EQ(inst.Ieee1394().Stored().m_mode, Ieee1394Mode::PointToPoint);
    EXPECT_TRUE(inst.Smpte310m().Port310m());
    EXPECT_EQ(inst.Modulator().Channel(), 13);
    EXPECT_EQ(inst.FileList().LogPath(), "e:\\Orbitrax.log");
    // The three blocks must refer back to this very instrument, which is why addresses are
    // compared.
    EXPECT_EQ(&inst.Ieee1394().Instrument(), &inst);
    EXPECT_EQ(&inst.Smpte310m().Instrument(), &inst);
    EXPECT_EQ(&inst.Modulator().Instrument(), &inst);
}

// Moves settings, blocks, file list, current file and stream type away from their defaults, then
// checks that the reset restores them. The option board and the run flag describe the machine and
// its run, not the user's settings, and must survive.
TEST_F(CInstrumentTest, ResetToDefaultsRestoresSettingsAndBlocksButNotRunState) {
    inst.SetOptionBoard(orbitrax::OptionBoard::Ieee1394);
    ASSERT_EQ(inst.SetPacketSize(204), 0);
    ASSERT_EQ(inst.SetPsyncOn(true), 0);
    inst.SetCurrentFile("D:\\x\\a.trp");
    inst.SetPlayStreamType(ts::StreamType::Dvb);
    inst.Ieee1394().SelectNodes(3, 4);
    ASSERT_EQ(inst.Modulator().SetChannel(40), 0);
    inst.FileList().AddFile({"a", 1});
    // Raised only after the setters above, because SetPacketSize on a running playback would first
    // try to stop it and poll for its end.
    inst.SetRunThreadRunning(true);

    inst.ResetToDefaults();

    EXPECT_EQ(inst.Settings(), InstrumentSettings{});
    EXPECT_EQ(inst.Ieee1394().SourceNode(), -1);
    EXPECT_EQ(inst.Ieee1394().DestNode(), -1);
    EXPECT_EQ(inst.Modulator().Channel(), 13);
    EXPECT_TRUE(inst.FileList().Files().empty());
    EXPECT_EQ(inst.PlayStreamType(), ts::StreamType::Arib);
    EXPECT_EQ(inst.CurrentFile(), "");
    EXPECT_TRUE(inst.IsRunThreadRunning());
    EXPECT_EQ(inst.OptionBoard(), orbitrax::OptionBoard::Ieee1394);
}

// While the 310M port is in use, a setter refuses what the port cannot carry: a packet size other
// than 188, a rate other than its own, another sync, or an external parallel or serial clock.
TEST_F(CInstrumentTest, Smpte310mPortModeRefusesWhatBreaksItsRules) {
    inst.SetOptionBoard(orbitrax::OptionBoard::Smpte310m);
    inst.SetRecordMode(true);
    ASSERT_EQ(inst.Smpte310m().SetPort310m(true), 0);
    ASSERT_TRUE(inst.Is310mPortMode());
    // Forgets the pane refreshes caused by the set-up, so that the check after the loop sees only
    // those of the refused setters.
    ui.Clear();

    struct Case {
        const char* name;
        std::function<int()> set;
    };
    // The rate 4637/6455 misses the port's 4637/6456 by one in the denominator, which shows that a
    // nearly right rate is refused too.
    const Case refused[] = {
        {"packet size 204", [&] { return inst.SetPacketSize(204); }},
        {"packet size 0", [&] { return inst.SetPacketSize(0); }},
        {"rate 1/1", [&] { return inst.SetRate(1, 1); }},
        {"rate 4637/6455", [&] { return inst.SetRate(4637, 6455); }},
        {"sync super-frame", [&] { return inst.SetSync(orbitrax::PlaySync::SuperFrame); }},
        {"sync Non TS", [&] { return inst.SetSync(orbitrax::PlaySync::NonTs); }},
        {"external parallel clock", [&] { return inst.SetClockSource(orbitrax::ClockSource::ExtParallel); }},
        {"external serial clock", [&] { return inst.SetClockSource(orbitrax::ClockSource::ExtSerial); }},
    };
    // A copy of all settings, so that each refusal is shown to leave no partial change behind, not
    // even in a field it does not name.
    const InstrumentSettings before = inst.Settings();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(), kNotAllowedIn310mPort);
        EXPECT_EQ(inst.Settings(), before);
    }
    EXPECT_TRUE(ui.RefreshedPanes().empty());
    // What the port allows still goes through.
    EXPECT_EQ(inst.SetRate(2 * 4637, 2 * 3228), 0);
    // 9274/6456 is reduced to 4637/3228, the port's doubled rate, so the unreduced form is
    // accepted and the reduced one is stored.
    EXPECT_EQ(inst.Settings().m_rateDen, 3228u);
    EXPECT_EQ(inst.SetClockSource(orbitrax::ClockSource::ExtRef10MHz), 0);
    // The ASI port lifts the rules.
    ASSERT_EQ(inst.Smpte310m().SetPort310m(false), 0);
    // The same call was refused above; only the port has changed in between.
    EXPECT_EQ(inst.SetPacketSize(204), 0);
}

// Starts on the other port with a clock and a packet size that the 310M port does not allow, then
// switches in both modes. Play mode refuses the switch, while Record mode carries it out and
// corrects the settings.
TEST_F(CInstrumentTest, SwitchingToThe310mPortMovesTheClockOrIsRefusedInPlayMode) {
    inst.SetOptionBoard(orbitrax::OptionBoard::Smpte310m);
    ASSERT_EQ(inst.Smpte310m().SetPort310m(false), 0);
    ASSERT_EQ(inst.SetClockSource(orbitrax::ClockSource::ExtSerial), 0);
    ASSERT_EQ(inst.SetPacketSize(204), 0);

    // Play mode: refused, nothing changes.
    EXPECT_EQ(inst.Smpte310m().SetPort310m(true), kNotAllowedIn310mPort);
    // A refusal must leave the port, the clock and the packet size as they were, with no half-made
    // switch.
    EXPECT_FALSE(inst.Smpte310m().Port310m());
    EXPECT_EQ(inst.Settings().m_clockSource, orbitrax::ClockSource::ExtSerial);
    EXPECT_EQ(inst.Settings().m_packetSize, 204);

    // Record mode: the clock falls back to internal, then the 8VSB rate, 188 and TS sync.
    inst.SetRecordMode(true);
    // Adds a sync the port does not allow either, so that the switch has to correct clock, rate,
    // packet size and sync together.
    ASSERT_EQ(inst.SetSync(orbitrax::PlaySync::SuperFrame), 0);
    EXPECT_EQ(inst.Smpte310m().SetPort310m(true), 0);
    EXPECT_EQ(inst.Settings().m_clockSource, orbitrax::ClockSource::Internal);
    EXPECT_EQ(inst.Settings().m_rateNum, 4637u);
    EXPECT_EQ(inst.Settings().m_rateDen, 6456u);
    EXPECT_EQ(inst.Settings().m_packetSize, 188);
    EXPECT_EQ(inst.Settings().m_sync, orbitrax::PlaySync::TsPacket);
    // The fallback to the internal clock must reach the engine too, not only the stored settings.
    EXPECT_TRUE(engine.Called("clock 0"));
    // 16VSB doubles the rate.
    EXPECT_EQ(inst.Smpte310m().SetVsb16(true), 0);
    // The numerator stays 4637 and the denominator is halved, 6456 / 2 = 3228, which doubles the
    // rate.
    EXPECT_EQ(inst.Settings().m_rateDen, 3228u);
    // 27 × 4637 / 3228 gives about 38.785317 Mbps. The small tolerance allows for floating-point
    // rounding.
    EXPECT_NEAR(inst.RateMbps(), 38.785317, 2e-6);
}

// Walks one instrument through a chain of changes. P-sync must be on before D-valid can be, the
// interval must stay within its limits, and the D-valid width may not exceed the interval.
TEST_F(CInstrumentTest, PsyncAndDvalidKeepTheirRanges) {
    struct Step {
        const char* name;
        std::function<int()> set;
        int result;
        bool psyncOn;
        int interval;
        bool dvalidOn;
        int width;
    };
    // The rows build on each other: each lists the full state after its step, so a row added or
    // moved changes what the later ones must expect. An interval of 100 pulls the width from 188
    // down to 100, but raising it to 255 later leaves the width at 16. Turning P-sync off also
    // clears D-valid, yet keeps both numbers.
    const Step steps[] = {
        {.name = "interval 15", .set = [&] { return inst.SetPsyncInterval(15); }, .result = -1,
         .psyncOn = false, .interval = 188, .dvalidOn = false, .width = 188},
        {.name = "interval 256", .set = [&] { return inst.SetPsyncInterval(256); }, .result = -1,
         .psyncOn = false, .interval = 188, .dvalidOn = false, .width = 188},
        {.name = "D-valid needs P-sync", .set = [&] { return inst.SetDvalidOn(true); }, .result = -1,
         .psyncOn = false, .interval = 188, .dvalidOn = false, .width = 188},
        {.name = "P-sync on", .set = [&] { return inst.SetPsyncOn(true); }, .result = 0,
         .psyncOn = true, .interval = 188, .dvalidOn = false, .width = 188},
        {.name = "D-valid on", .set = [&] { return inst.SetDvalidOn(true); }, .result = 0,
         .psyncOn = true, .interval = 188, .dvalidOn = true, .width = 188},
        {.name = "interval 100 lowers the width", .set = [&] { return inst.SetPsyncInterval(100); }, .result = 0,
         .psyncOn = true, .interval = 100, .dvalidOn = true, .width = 100},
        {.name = "width above the interval", .set = [&] { return inst.SetDvalidWidth(101); }, .result = -1,
         .psyncOn = true, .interval = 100, .dvalidOn = true, .width = 100},
        {.name = "width 15", .set = [&] { return inst.SetDvalidWidth(15); }, .result = -1,
         .psyncOn = true, .interval = 100, .dvalidOn = true, .width = 100},
        {.name = "width 16", .set = [&] { return inst.SetDvalidWidth(16); }, .result = 0,
         .psyncOn = true, .interval = 100, .dvalidOn = true, .width = 16},
        {.name = "interval 255 keeps the width", .set = [&] { return inst.SetPsyncInterval(255); }, .result = 0,
         .psyncOn = true, .interval = 255, .dvalidOn = true, .width = 16},
        {.name = "P-sync off takes D-valid", .set = [&] { return inst.SetPsyncOn(false); }, .result = 0,
         .psyncOn = false, .interval = 255, .dvalidOn = false, .width = 16},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The four values are compared after refused steps as well, which shows that a refusal
        // leaves the state of the row before.
        EXPECT_EQ(s.set(), s.result);
        EXPECT_EQ(inst.Settings().m_psyncOn, s.psyncOn);
        EXPECT_EQ(inst.Settings().m_psyncInterval, s.interval);
        EXPECT_EQ(inst.Settings().m_dvalidOn, s.dvalidOn);
        EXPECT_EQ(inst.Settings().m_dvalidWidth, s.width);
    }
}

TEST_F(CInstrumentTest, PlaySideSetterStopsARunningPlaybackAndRefreshesItsPane) {
    int stopCommands = 0;
    std::vector<int> panes;
    // Stands in for the main window: counts stop commands and notes which panes are told to
    // refresh. The test never pumps the queue itself, so the messages must be handled while the
    // setters run.
    platform::MessageQueue window([&](const platform::Message& m) -> intptr_t {
        if (m.msg == platform::WM_COMMAND && m.wParam == orbitrax::kCmdStop) ++stopCommands;
        if (m.msg == orbitrax::WM_STATUS_UPDATE) panes.push_back(static_cast<int>(m.wParam));
        return 0;
    });
    inst.SetMainWindow(&window);
    inst.SetRunThreadRunning(true);
    // The playback is to end at the third poll, so the setter sends a single stop command, polls
    // three times and sleeps 3 × 100 = 300 ms before it stores the value.
    stopAfterPolls = 3;

    EXPECT_EQ(inst.SetPacketSize(204), 0);
    EXPECT_EQ(inst.Settings().m_packetSize, 204);
    EXPECT_EQ(stopCommands, 1);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(sleptMs, 300);
    EXPECT_EQ(panes, std::vector<int>{orbitrax::kPanePacketSize});

    // Not playing: nothing to stop.
    EXPECT_EQ(inst.SetClockSource(orbitrax::ClockSource::ExtRef27MHz), 0);
    // 2/4 is stored reduced, as 1/2.
    EXPECT_EQ(inst.SetRate(2, 4), 0);
    EXPECT_EQ(stopCommands, 1);
    EXPECT_EQ(panes, (std::vector<int>{orbitrax::kPanePacketSize, orbitrax::kPaneClockSource, orbitrax::kPaneRate}));
    EXPECT_EQ(inst.Settings().m_rateNum, 1u);  // reduced
    EXPECT_EQ(inst.Settings().m_rateDen, 2u);
    // The queue is a local of this test, so the instrument must let go of it before it is
    // destroyed.
    inst.SetMainWindow(nullptr);
}

// Here the playback does not end. After 50 polls of 100 ms, 5000 ms in all, the setter stops
// waiting and still stores the new value with result 0, so a successful return does not prove that
// playback has stopped.
TEST_F(CInstrumentTest, StopBeforeChangeGivesUpAfterFiftyPolls) {
    inst.SetRunThreadRunning(true);
    EXPECT_EQ(inst.SetLoop(false), 0);
    EXPECT_EQ(polls, 50);
    EXPECT_EQ(sleptMs, 5000);
    EXPECT_FALSE(inst.Settings().m_loop);
}

TEST_F(CInstrumentTest, RefusedPlaySideValuesChangeNothing) {
    // When the engine refuses the clock, its own code comes back unchanged and the setting keeps
    // the old clock.
    engine.clockResult = -7;
    EXPECT_EQ(inst.SetClockSource(orbitrax::ClockSource::ExtRef10MHz), -7);
    EXPECT_EQ(inst.Settings().m_clockSource, orbitrax::ClockSource::Internal);
    EXPECT_EQ(inst.SetClockSource(static_cast<orbitrax::ClockSource>(6)), -1);
    EXPECT_EQ(inst.SetPacketSize(189), -1);
    EXPECT_EQ(inst.SetRate(0, 5), -1);
    EXPECT_EQ(inst.SetRateMbps(-3.0), -1);
    // The PCR base has 33 bits, so 2^33 is the first value that does not fit. The extension has
    // nine bits, and 512 is likewise one too many.
    EXPECT_EQ(inst.SetPcrInitial(uint64_t{1} << 33, 0), -1);
    EXPECT_EQ(inst.SetPcrInitial(5, 512), -1);
    // One comparison with the defaults covers all the refusals above.
    EXPECT_EQ(inst.Settings(), InstrumentSettings{});
    EXPECT_EQ(inst.SetRateMbps(13.5), 0);
    EXPECT_EQ(inst.Settings().m_rateNum, 1u);
    EXPECT_EQ(inst.Settings().m_rateDen, 2u);
}

// During a capture a record-side setter does not touch the engine at all: the monitor is neither
// stopped nor restarted, the old value stays, and the user hears a beep.
TEST_F(CInstrumentTest, RecordSideChangeDuringACaptureBeepsAndKeepsTheOldValue) {
    EnterRecordMonitoring(orbitrax::OptionBoard::UnivIf);
    inst.SetRecording(true);
    EXPECT_EQ(inst.SetClockRising(false), kInstrumentRefused);
    EXPECT_TRUE(inst.Settings().m_clockRising);
    EXPECT_EQ(ui.ErrorBeeps(), 1);
    EXPECT_TRUE(engine.calls.empty());
    // Refused before any question is asked.
    EXPECT_EQ(inst.SetLevel(orbitrax::SignalLevel::Lvds), kInstrumentRefused);
    EXPECT_TRUE(ui.Questions().empty());
    EXPECT_EQ(inst.Settings().m_level, orbitrax::SignalLevel::Ecl);
    // The IEEE 1394 block follows the same rule for its own settings.
    EXPECT_EQ(inst.Ieee1394().SetPartialTs(false), kInstrumentRefused);
    EXPECT_TRUE(inst.Ieee1394().Stored().m_partialTs);
}

// The new value takes effect through a restart: stop the monitor, store the value, start it again.
TEST_F(CInstrumentTest, RecordSideChangeRestartsTheMonitorWithTheNewValue) {
    EnterRecordMonitoring(orbitrax::OptionBoard::UnivIf);
    EXPECT_EQ(inst.SetClockRising(false), 0);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"stop-monitor", "start-monitor"}));
    // The 0 is the new "not rising" value as seen at the start, so it must be stored before the
    // monitor starts, not after.
    EXPECT_EQ(engine.levelsAtStart, std::vector<int>{0});
    EXPECT_EQ(inst.RunState(), RunState::Monitoring);

    // With no monitor running the value is only stored.
    inst.SetRunThreadRunning(false);
    // Drops the restart logged above, so the empty list below speaks for the next setter alone.
    engine.calls.clear();
    EXPECT_EQ(inst.SetIgnoreDvalid(true), 0);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(inst.Settings().m_ignoreDvalid);
}

// Only the first start fails. The engine sees the new value 0, then the old value 1 on the second
// try, which succeeds. The caller still gets the error of the first start, although monitoring
// goes on.
TEST_F(CInstrumentTest, FailedRestartPutsTheOldValueBackAndRestartsWithIt) {
    EnterRecordMonitoring(orbitrax::OptionBoard::UnivIf);
    engine.failStarts = 1;
    EXPECT_EQ(inst.SetClockRising(false), -32750);
    EXPECT_TRUE(inst.Settings().m_clockRising);
    EXPECT_EQ(engine.levelsAtStart, (std::vector<int>{0, 1}));
    EXPECT_EQ(inst.RunState(), RunState::Monitoring);
}

TEST_F(CInstrumentTest, PlayModeOptionSettersStopPlaybackAndThroughOutSwitchesAtOnce) {
    inst.SetOptionBoard(orbitrax::OptionBoard::Asi);
    inst.SetRunThreadRunning(true);
    // The playback ends at the first poll, so the poll count below shows that SetThroughOut did
    // wait for it.
    stopAfterPolls = 1;
    EXPECT_EQ(inst.SetThroughOut(false), 0);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(engine.calls, std::vector<std::string>{"through-out off"});
    EXPECT_FALSE(inst.Settings().m_throughOut);
    // Termination is record-only: no stop in Play mode.
    inst.SetRunThreadRunning(true);
    // Reset so that the count shows whether SetTermination polled.
    polls = 0;
    EXPECT_EQ(inst.SetTermination(false), 0);
    EXPECT_EQ(polls, 0);
}

// On this board some settings exclude each other, and in Record mode a setter asks before it
// changes a second one. LVDS needs a differential input, termination off needs the parallel
// format, and going single-ended from LVDS needs a new level and the termination switched on.
TEST_F(CInstrumentTest, UnivIfQuestionsInRecordMode) {
    using orbitrax::SignalLevel;
    // The last four fields give the complete expected state, so a row also catches a change to a
    // setting it was not about. Fields left out, such as answers and questions, are empty.
    struct Case {
        const char* name;
        std::function<void()> prepare = {};  // in Play mode, before the switch to Record mode
        std::function<int()> set;
        std::vector<Answer> answers = {};
        std::vector<std::string> questions = {};
        int result;
        SignalLevel level;
        bool singleEnded, termination;
        DataFormat format;
    };
    const std::string toDiff = "A setup is changed to Receive: Differential.";
    const std::string toPar = "A setup is changed to Format: Parallel";
    const std::string toEclTtl = "A setup is changed to Level: ECL or TTL\n\tYes: ECL\n\tNo:  TTL";
    const std::string toTermOn = "A setup is changed to Termination:ON";
    // Goes differential first and then to LVDS, a pair that fits together. The comma operator
    // guarantees this order.
    auto differentialLvds = [&] { inst.SetSingleEnded(false), inst.SetLevel(SignalLevel::Lvds); };
    // OK carries out both changes and Cancel neither. For the level question, Yes picks ECL and No
    // picks TTL.
    const Case cases[] = {
        {.name = "LVDS, OK", .set = [&] { return inst.SetLevel(SignalLevel::Lvds); }, .answers = {Answer::Ok},
         .questions = {toDiff}, .result = 0, .level = SignalLevel::Lvds, .singleEnded = false, .termination = true,
         .format = DataFormat::Parallel},
        {.name = "LVDS, Cancel", .set = [&] { return inst.SetLevel(SignalLevel::Lvds); }, .answers = {Answer::Cancel},
         .questions = {toDiff}, .result = -1, .level = SignalLevel::Ecl, .singleEnded = true, .termination = true,
         .format = DataFormat::Parallel},
        {.name = "LVDS already differential", .prepare = [&] { inst.SetSingleEnded(false); },
         .set = [&] { return inst.SetLevel(SignalLevel::Lvds); }, .result = 0, .level = SignalLevel::Lvds,
         .singleEnded = false, .termination = true, .format = DataFormat::Parallel},
        {.name = "termination off, serial, OK", .prepare = [&] { inst.SetFormat(DataFormat::Serial); },
         .set = [&] { return inst.SetTermination(false); }, .answers = {Answer::Ok}, .questions = {toPar},
         .result = 0, .level = SignalLevel::Ecl, .singleEnded = true, .termination = false,
         .format = DataFormat::Parallel},
        {.name = "termination off, serial, Cancel", .prepare = [&] { inst.SetFormat(DataFormat::Serial); },
         .set = [&] { return inst.SetTermination(false); }, .answers = {Answer::Cancel}, .questions = {toPar},
         .result = -1, .level = SignalLevel::Ecl, .singleEnded = true, .termination = true,
         .format = DataFormat::Serial},
        {.name = "single-ended from LVDS, Yes", .prepare = differentialLvds,
         .set = [&] { return inst.SetSingleEnded(true); }, .answers = {Answer::Yes}, .questions = {toEclTtl},
         .result = 0, .level = SignalLevel::Ecl, .singleEnded = true, .termination = true,
         .format = DataFormat::Parallel},
        {.name = "single-ended from LVDS, No", .prepare = differentialLvds,
         .set = [&] { return inst.SetSingleEnded(true); }, .answers = {Answer::No}, .questions = {toEclTtl},
         .result = 0, .level = SignalLevel::Ttl, .singleEnded = true, .termination = true,
         .format = DataFormat::Parallel},
        {.name = "single-ended from LVDS, Cancel", .prepare = differentialLvds,
         .set = [&] { return inst.SetSingleEnded(true); }, .answers = {Answer::Cancel}, .questions = {toEclTtl},
         .result = -1, .level = SignalLevel::Lvds, .singleEnded = false, .termination = true,
         .format = DataFormat::Parallel},
        {.name = "single-ended, termination off, OK",
         .prepare = [&] { differentialLvds(), inst.SetTermination(false); },
         .set = [&] { return inst.SetSingleEnded(true); }, .answers = {Answer::No, Answer::Ok},
         .questions = {toEclTtl, toTermOn}, .result = 0, .level = SignalLevel::Ttl, .singleEnded = true,
         .termination = true, .format = DataFormat::Parallel},
        {.name = "single-ended, termination off, Cancel",
         .prepare = [&] { differentialLvds(), inst.SetTermination(false); },
         .set = [&] { return inst.SetSingleEnded(true); }, .answers = {Answer::Yes, Answer::Cancel},
         .questions = {toEclTtl, toTermOn}, .result = -1, .level = SignalLevel::Lvds, .singleEnded = false,
         .termination = false, .format = DataFormat::Parallel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inst.ResetToDefaults();
        // The case before ended in Record mode, so Play mode is set again before prepare runs;
        // there the set-up can reach its starting state without questions.
        inst.SetRecordMode(false);
        inst.SetOptionBoard(orbitrax::OptionBoard::UnivIf);
        if (c.prepare) c.prepare();
        inst.SetRecordMode(true);
        // Clears the log of the set-up, leaving only questions asked by the setter under test.
        ui.Clear();
        // Answers are used in order: No, then Ok, means TTL with the termination switched on.
        for (Answer a : c.answers) ui.QueueAnswer(a);
        EXPECT_EQ(c.set(), c.result);
        // Comparing the whole list checks number, order and exact wording. An empty list means
        // that the setter must not ask at all.
        EXPECT_EQ(ui.Questions(), c.questions);
        // Cancel at the second question also undoes the first answer: after Yes and then Cancel
        // the level is still LVDS, so nothing may be stored until the last answer is in.
        EXPECT_EQ(inst.Settings().m_level, c.level);
        EXPECT_EQ(inst.Settings().m_singleEnded, c.singleEnded);
        EXPECT_EQ(inst.Settings().m_termination, c.termination);
        EXPECT_EQ(inst.Settings().m_format, c.format);
    }
}

// The questions belong to the other interface board. Here LVDS is refused outright, while TTL and
// termination off are accepted without asking.
TEST_F(CInstrumentTest, NoQuestionsOnOtherBoardsAndBncHasNoLvds) {
    inst.SetOptionBoard(orbitrax::OptionBoard::BncIf);
    inst.SetRecordMode(true);
    EXPECT_EQ(inst.SetLevel(orbitrax::SignalLevel::Lvds), kInstrumentRefused);
    EXPECT_EQ(inst.SetLevel(orbitrax::SignalLevel::Ttl), 0);
    EXPECT_EQ(inst.SetTermination(false), 0);
    EXPECT_TRUE(ui.Questions().empty());
}

// With no option board, recording cannot be moved away from SPI: the setter beeps and keeps the
// value. Fitting a board is enough to make the same call succeed.
TEST_F(CInstrumentTest, RecordSourceOptionNeedsAnOptionBoard) {
    EXPECT_EQ(inst.SetRecordFromSpi(false), kInstrumentRefused);
    EXPECT_TRUE(inst.Settings().m_recordFromSpi);
    EXPECT_EQ(ui.ErrorBeeps(), 1);
    inst.SetOptionBoard(orbitrax::OptionBoard::Asi);
    EXPECT_EQ(inst.SetRecordFromSpi(false), 0);
    EXPECT_FALSE(inst.Settings().m_recordFromSpi);
}

TEST_F(CInstrumentTest, RunStateAndWaitForCompletion) {
    struct Case {
        bool record, runThread, recording;
        RunState state;
    };
    // The run flag separates Idle from the rest, whatever the mode. With it raised, the mode tells
    // Playing from the record side, and there the recording flag tells Capturing from Monitoring.
    const Case cases[] = {
        {false, false, false, RunState::Idle},   {false, true, false, RunState::Playing},
        {true, false, false, RunState::Idle},    {true, true, false, RunState::Monitoring},
        {true, true, true, RunState::Capturing},
    };
    for (const Case& c : cases) {
        inst.SetRecordMode(c.record);
        inst.SetRunThreadRunning(c.runThread);
        inst.SetRecording(c.recording);
        EXPECT_EQ(inst.RunState(), c.state);
    }

    // A looping playback or the monitor: no wait at all.
    inst.RunStarted();
    // Looping is on by default, so this playback has no end of its own. Nothing else would end the
    // run here, so a wait would hang the test.
    inst.SetRecordMode(false);
    inst.SetRecording(false);
    inst.SetRunThreadRunning(true);
    inst.WaitForCompletion();
    inst.SetRecordMode(true);
    inst.WaitForCompletion();

    // A capture: waits until the run ends.
    inst.SetRecording(true);
    // Atomic because the engine thread writes it while the test thread reads it.
    std::atomic<bool> ended{false};
    std::thread engineThread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Must come before RunEnded: once the wait returns, the flag is then sure to be set. In
        // the other order the check could run too early.
        ended = true;
        inst.RunEnded();
    });
    inst.WaitForCompletion();
    EXPECT_TRUE(ended);
    // The thread uses locals of this test by reference, and a std::thread destroyed without a join
    // ends the program.
    engineThread.join();
}

TEST_F(CInstrumentTest, UptimeCheckPassesOnceAndThenForGood) {
    const int64_t saved = platform::UptimeOffsetMilliseconds();
    // Uptime without the offset. Adding its negative plus a target makes the reported uptime start
    // at that target: with 400000 ms since boot, an offset of -350000 reports 50 s.
    const int64_t boot = static_cast<int64_t>(platform::UptimeMilliseconds()) - saved;
    platform::SetUptimeOffsetMilliseconds(-boot + 50'000);  // 50 s since start
    EXPECT_EQ(inst.CheckSystemUptime(), kSystemJustStarted);
    platform::SetUptimeOffsetMilliseconds(-boot + 100'000);
    EXPECT_EQ(inst.CheckSystemUptime(), kSystemJustStarted);  // 100 s is not enough
    // The check passes at 101.5 s, after 100 s was still too early.
    platform::SetUptimeOffsetMilliseconds(-boot + 101'500);
    EXPECT_EQ(inst.CheckSystemUptime(), 0);
    // An uptime of 10 s would fail a first check, but a check once passed is remembered by the
    // instrument and not made again.
    platform::SetUptimeOffsetMilliseconds(-boot + 10'000);
    EXPECT_EQ(inst.CheckSystemUptime(), 0);
    // The offset is global to the process, so the value found at the start is put back for later
    // tests.
    platform::SetUptimeOffsetMilliseconds(saved);
}

// Choosing a file also moves the matching folder setting, and names sent by the remote side are
// then looked up there. Data and preset files have separate folders.
TEST_F(CInstrumentTest, FoldersFollowTheFilesInUse) {
    inst.SetCurrentFile("D:\\streams\\news\\a.trp");
    EXPECT_EQ(inst.CurrentFile(), "D:\\streams\\news\\a.trp");
    EXPECT_EQ(inst.Settings().m_dataFolder, "D:\\streams\\news");
    inst.SetPresetFile("F:\\p\\one.set");
    EXPECT_EQ(inst.Settings().m_presetFolder, "F:\\p");
    EXPECT_EQ(inst.ResolveRemoteDataFile("b.trp"), "D:\\streams\\news\\b.trp");
    // A leading backslash does not mean the root of the drive: the name is still placed below the
    // data folder, without a doubled separator.
    EXPECT_EQ(inst.ResolveRemoteDataFile("\\sub\\b.trp"), "D:\\streams\\news\\sub\\b.trp");
    EXPECT_EQ(inst.ResolveRemotePresetFile("two.set"), "F:\\p\\two.set");
    // A name with its own drive is used as it stands.
    EXPECT_EQ(inst.ResolveRemotePresetFile("C:\\two.set"), "C:\\two.set");
}

TEST_F(CInstrumentTest, FreeSpaceOfTheDataDrive) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "settings-drive-test";
    std::filesystem::create_directories(dir);
    // The default data folder is "E:", so mapping that letter to a real directory gives the call a
    // file system to measure.
    platform::Drives().SetDrive('E', dir.string());
    EXPECT_GT(inst.DataDriveFreeSpace(), 0u);
    EXPECT_TRUE(ui.Messages().empty());

    inst.SetCurrentFile("streams\\a.trp");  // a folder without a drive
    ASSERT_EQ(inst.Settings().m_dataFolder, "streams");
    // A folder that cannot be reached yields 0 bytes and a message naming it, so 0 need not mean a
    // full disk.
    EXPECT_EQ(inst.DataDriveFreeSpace(), 0u);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Drive not accessible : \"streams\""});
    platform::Drives().SetDrive('E', "");
    std::filesystem::remove_all(dir);
}

TEST_F(CInstrumentTest, PresetResetLeavesRecordModeFirstOrChangesNothing) {
    bool frameSwitches = false;
    std::vector<uintptr_t> commands;
    platform::MessageQueue window([&](const platform::Message& m) -> intptr_t {
        if (m.msg != platform::WM_COMMAND) return 0;
        commands.push_back(m.wParam);
        // The stop command ends the capture at once, so the reset can go on to ask for Play mode.
        if (m.wParam == orbitrax::kCmdStop) inst.SetRecording(false);
        if (m.wParam == orbitrax::kCmdPlayMode && frameSwitches) {
            inst.SetRunThreadRunning(false);
            inst.SetRecordMode(false);
        }
        return 0;
    });
    inst.SetMainWindow(&window);
    inst.SetOptionBoard(orbitrax::OptionBoard::UnivIf);
    ASSERT_EQ(inst.SetPacketSize(204), 0);
    ASSERT_EQ(inst.SetRamSource(true), 0);
    EnterRecordMonitoring(orbitrax::OptionBoard::UnivIf);
    inst.SetRecording(true);
    // Counts the calls of the callback that resets the frame's own parts.
    int frameParts = 0;

    // The frame cannot leave Record mode: nothing is reset.
    EXPECT_EQ(inst.PresetReset([&] { ++frameParts; }), kWrongMode);
    EXPECT_EQ(commands, (std::vector<uintptr_t>{orbitrax::kCmdStop, orbitrax::kCmdPlayMode}));
    EXPECT_EQ(inst.Settings().m_packetSize, 204);
    // Since the mode switch failed, neither the settings nor the frame may be touched; a reset of
    // only one would leave the two out of step.
    EXPECT_EQ(frameParts, 0);

    frameSwitches = true;
    commands.clear();
    engine.calls.clear();
    EXPECT_EQ(inst.PresetReset([&] { ++frameParts; }), 0);
    // The capture already ended during the first attempt, so this time no stop command is needed.
    EXPECT_EQ(commands, std::vector<uintptr_t>{orbitrax::kCmdPlayMode});
    EXPECT_EQ(inst.Settings(), InstrumentSettings{});
    EXPECT_EQ(inst.SystemMode(), SystemMode::Play);
    EXPECT_FALSE(engine.HasRamBuffer());
    // The last engine call selects the internal clock, so the hardware agrees with the restored
    // settings.
    EXPECT_EQ(engine.calls.back(), "clock 0");
    EXPECT_EQ(frameParts, 1);
    // Detached here because the queue and the variables its handler uses go away with this test.
    inst.SetMainWindow(nullptr);
}

TEST_F(CInstrumentTest, NamesOfBoards) {
    // Numbers outside the known boards, just below, just above and far off, are stored as None, so
    // the name lookup does not meet an unknown value.
    for (int b : {-1, 8, 100}) {
        inst.SetOptionBoard(static_cast<orbitrax::OptionBoard>(b));
        EXPECT_EQ(inst.OptionBoard(), orbitrax::OptionBoard::None);
        EXPECT_STREQ(inst.OptionBoardName(), "None");
    }
    inst.SetOptionBoard(orbitrax::OptionBoard::IsdbtModulator);
    EXPECT_STREQ(inst.OptionBoardName(), "ISDB-T Modulator");
}

}  // namespace
