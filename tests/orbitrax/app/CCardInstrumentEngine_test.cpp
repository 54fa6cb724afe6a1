// The instrument's setters through the card library, checked on the simulated boards.
#include "orbitrax/app/CCardInstrumentEngine.h"

#include <gtest/gtest.h>

#include "hwsim/OptionBoard.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "orbitrax/engine/CCardClockBus.h"
#include "orbitrax/engine/CClockProgrammer.h"

namespace {

// The card's bus without the real settling pauses.
class QuickClockBus : public orbitrax::CCardClockBus {
public:
    using CCardClockBus::CCardClockBus;
    // Drops the pauses only; the register traffic of the base class still goes to the simulated
    // card.
    void WaitMs(int) override {}
};

// A complete instrument on a simulated card. Members are built in the order declared, and that
// order matters: the bus needs the card, the clock programmer needs the bus, and the engine needs
// the instrument, the card and the programmer.
struct Rig {
    explicit Rig(orbitrax::OptionBoard board, std::shared_ptr<hwsim::ClockModel> clock = nullptr)
        : hardware(Config(board, std::move(clock))) {
        std::string error;
        EXPECT_EQ(hardware.OpenPorts(error), 0) << error;
        EXPECT_EQ(hardware.OpenCard(), 0);
        inst.SetOptionBoard(hardware.OptionBoard());
        inst.SetUserInterface(&ui);
        inst.SetEngine(&engine);
        inst.SetSleep([](int) {});
    }
    // Static because it runs in the initialiser of the first member, before the rest of the rig
    // exists.
    static CCardHardwareConfig Config(orbitrax::OptionBoard board, std::shared_ptr<hwsim::ClockModel> clock) {
        CCardHardwareConfig c;
        c.optionBoard = board;
        c.clock = std::move(clock);
        return c;
    }
    // Reads the board's control word anew on each call, so a check sees the effect of the setter
    // just before it.
    uint32_t OptionControl() { return hardware.Bus().Option()->Control(); }

    CCardHardware hardware;
    QuickClockBus bus{hardware.Card()};
    orbitrax::CClockProgrammer clock{bus};
    CInstrument inst;
    ScriptedUserInterface ui;
    CCardInstrumentEngine engine{inst, hardware.Card(), clock};
};

TEST(CCardInstrumentEngine, ThroughOutSwitchesTheAsiBoardAtOnceInPlayMode) {
    Rig rig(orbitrax::OptionBoard::Asi);
    // No playback is started here: the setter alone has to change bit 5 of the control word.
    ASSERT_EQ(rig.inst.SetThroughOut(true), 0);
    EXPECT_NE(rig.OptionControl() & (1u << 5), 0u);
    ASSERT_EQ(rig.inst.SetThroughOut(false), 0);
    EXPECT_EQ(rig.OptionControl() & (1u << 5), 0u);
}

TEST(CCardInstrumentEngine, MonitorRestartProgramsTheUnivIfWithTheNewSettings) {
    Rig rig(orbitrax::OptionBoard::UnivIf);
    // Both flags are needed to stand for a running input monitor. Each setter below then has to
    // reach the board at once instead of waiting for the next start.
    rig.inst.SetRecordMode(true);
    rig.inst.SetRunThreadRunning(true);  // the input monitor runs
    ASSERT_EQ(rig.inst.SetClockRising(false), 0);
    // The bits do not all follow the setting's name: turning the rising clock off sets bit 15,
    // while turning termination off clears bit 2.
    EXPECT_NE(rig.OptionControl() & (1u << 15), 0u);
    ASSERT_EQ(rig.inst.SetTermination(false), 0);
    EXPECT_EQ(rig.OptionControl() & (1u << 2), 0u);
    // TTL sets both level bits.
    ASSERT_EQ(rig.inst.SetLevel(orbitrax::SignalLevel::Ttl), 0);
    EXPECT_EQ(rig.OptionControl() & 0xC0u, 0xC0u);
    // LVDS needs differential receive: the question's default answer takes it.
    ASSERT_EQ(rig.inst.SetLevel(orbitrax::SignalLevel::Lvds), 0);
    EXPECT_EQ(rig.inst.Settings().m_singleEnded, 0);
    EXPECT_EQ(rig.OptionControl() & (1u << 1), 0u);
    // Of the two level bits in 0xC0, LVDS leaves only bit 6 set, where TTL had set bits 6 and 7.
    EXPECT_EQ(rig.OptionControl() & 0xC0u, 0x40u);
}

TEST(CCardInstrumentEngine, RatesAreStoredAsTheSynthesiserMakesThem) {
    Rig rig(orbitrax::OptionBoard::None);
    // The pair is a fraction of 27 Mbit/s: 27 * 4637 / 6456 is about 19.392658.
    ASSERT_EQ(rig.inst.SetRate(4637, 6456), 0);
    EXPECT_NEAR(rig.inst.RateMbps(), 19.392658, 1e-3);
    // 27/7 Mbit/s is one seventh of the base rate, so the stored fraction is exactly 1/7.
    ASSERT_EQ(rig.inst.SetRateMbps(27.0 / 7), 0);
    EXPECT_EQ(rig.inst.Settings().m_rateNum, 1u);
    EXPECT_EQ(rig.inst.Settings().m_rateDen, 7u);
    const InstrumentSettings before = rig.inst.Settings();
    // A refused rate must leave every setting as it was, so the whole record is compared and not
    // just the rate.
    EXPECT_LT(rig.inst.SetRateMbps(1000.0), 0);  // beyond the board
    EXPECT_EQ(rig.inst.Settings(), before);
}

TEST(CCardInstrumentEngine, PlayInSmpte310mPortModeRunsAtTheAskedRateWithThe310mClockControl) {
    // The play start in 310M port mode programs the synthesiser undoubled: the board's decoder sees the
    // 310M clock-control value 32 kept and makes the VSB rate itself (the start once doubled, and its
    // range bits turned the 32 into 96).
    auto clock = std::make_shared<hwsim::SynthClockModel>();
    // The test keeps its own pointer to the clock model given to the board, so it can read what
    // the synthesiser was programmed to.
    Rig rig(orbitrax::OptionBoard::Smpte310m, clock);
    ASSERT_EQ(rig.inst.Smpte310m().SetPort310m(true), 0);
    ASSERT_TRUE(rig.inst.Is310mPortMode());
    for (bool vsb16 : {false, true}) {
        SCOPED_TRACE(vsb16);
        ASSERT_EQ(rig.inst.Smpte310m().SetVsb16(vsb16), 0);
        orbitrax::PlaySettings settings;
        // The file does not exist, yet the start returns 0; only the clock programming is examined
        // here.
        settings.path = "/nonexistent/file.ts";
        settings.count = 1;
        // The rate is read from the settings after SetVsb16, so each pass plays at the rate that
        // belongs to its mode.
        settings.synthRate = settings.playRate = {rig.inst.Settings().m_rateNum, rig.inst.Settings().m_rateDen};
        orbitrax::PlayModeSettings mode;
        mode.packetSize = 188;
        ASSERT_EQ(rig.engine.StartPlayback(settings, mode), 0);
        rig.engine.StopPlayback();
        EXPECT_EQ(clock->Decoder().ClockControl(), 32u);
        uint64_t num = 0, den = 0;
        ASSERT_TRUE(clock->OutputBitRate(num, den));
        const double mbps = double(num) / double(den) / 1e6;
        // The 16 VSB rate is twice the other, 2 * 19.392658 = 38.785317 rounded, while the clock
        // control stays 32 in both passes.
        EXPECT_NEAR(mbps, vsb16 ? 38.785317 : 19.392658, 1e-3);
    }
}

TEST(CCardInstrumentEngine, RecordModePresetArmsTheExternalTriggerOnItsEdge) {
    Rig rig(orbitrax::OptionBoard::None);
    // The current record serves as the base so that only the two fields under test differ from the
    // instrument's own settings.
    PresetRecord rec = rig.inst.CurrentRecord();
    rec.settings.m_recordMode = true;
    rec.settings.m_externalStartStop = TriggerEdge::Falling;
    ArchiveWriter w;
    WritePresetRecord(w, rec);
    ArchiveReader r(w.Bytes());
    // Loading the preset must itself arm the trigger on the card; no recording is started here.
    ASSERT_EQ(rig.inst.Serialize(r), 0);
    EXPECT_TRUE(rig.hardware.Card().IsExternalTriggerArmed());
    // The falling edge shows as bit 10 of the card's mode word.
    EXPECT_NE(rig.hardware.Card().ModeWord() & (1u << 10), 0u);

    rec.settings.m_externalStartStop = TriggerEdge::Off;
    // A new writer, so that its bytes hold this one record and not the earlier one as well.
    ArchiveWriter w2;
    WritePresetRecord(w2, rec);
    ArchiveReader r2(w2.Bytes());
    ASSERT_EQ(rig.inst.Serialize(r2), 0);
    EXPECT_FALSE(rig.hardware.Card().IsExternalTriggerArmed());
}

}  // namespace
