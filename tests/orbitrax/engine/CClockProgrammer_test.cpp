#include "orbitrax/engine/CClockProgrammer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "hwsim/SynthDecoder.h"
#include "orbitrax/engine/RateClockPlan.h"
#include "orbitrax/engine/RateRatio.h"

namespace {

using orbitrax::CClockProgrammer;
using orbitrax::RateRatio;

// The board as the programming sees it: every write goes to the board's own decoder; waits are only counted.
class DecoderBus : public orbitrax::CClockBus {
public:
    int WriteRegister(uint32_t offset, uint32_t value) override {
        ++writes;
        if (failAfter >= 0 && writes > failAfter) return -1;
        decoder.Write(offset, value);
        return 0;
    }
    int ReadRegister(uint32_t, uint32_t& value) override {
        value = 0;
        return 0;
    }
    void WaitMs(int ms) override { waits.push_back(ms); }

    hwsim::SynthDecoder decoder;
    std::vector<int> waits;
    int writes = 0;
    int failAfter = -1;
};

// The set-rate path of the settings: typed number, ratio, synthesiser, the ratio it makes.
RateRatio SetRate(double mbps) {
    RateRatio asked;
    EXPECT_EQ(orbitrax::RateToRatio(mbps, asked), orbitrax::kClockOk);
    DecoderBus bus;
    CClockProgrammer clock(bus);
    EXPECT_EQ(clock.ProgramReferenceClock(orbitrax::ClockSource::Internal, asked, false), orbitrax::kClockOk);
    RateRatio made;
    EXPECT_EQ(clock.ProgramRateClock(asked.num, asked.den, true, made), orbitrax::kClockOk);
    RateRatio reduced;
    orbitrax::ReduceRatio(made.num, made.den, reduced);
    return reduced;
}

TEST(ProgramRateClock, KnownRatesComeBackAsTheirRatios) {
    struct Case {
        double mbps;
        RateRatio ratio;
    } cases[] = {
        {19.392658, {4637, 6456}},  // 8VSB
        {38.785317, {4637, 3228}},  // 16VSB
        {32.507937, {2048, 1701}},  // ISDB-T
        {27.0, {1, 1}},
        {13.5, {1, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(SetRate(c.mbps), c.ratio) << c.mbps;
}

struct Made {
    uint64_t num, den;
};

Made DecodedRate(const DecoderBus& bus) {
    Made m{0, 0};
    EXPECT_TRUE(bus.decoder.OutputBitRate(m.num, m.den));
    return m;
}

// The rate the board decodes equals 27 MHz x made.num / made.den exactly.
void ExpectBoardMakes(const DecoderBus& bus, const RateRatio& made, const char* what) {
    Made d = DecodedRate(bus);
    unsigned __int128 lhs = (unsigned __int128)d.num * made.den;
    unsigned __int128 rhs = (unsigned __int128)27000000 * made.num * d.den;
    EXPECT_TRUE(lhs == rhs) << what << " made " << made.num << "/" << made.den << " decoded " << d.num << "/"
                            << d.den;
}

// A sweep of the whole rate range on the internal and on an external reference: what the board decodes from
// the register writes is exactly the ratio reported, and that ratio stays close to the asked rate.
TEST(ProgramRateClock, BoardDecodesTheReportedRatioAcrossTheRange) {
    std::vector<double> rates = {0.001, 19.392658, 38.785317, 32.507937, 27.0,
                                 13.5,  250.0,     1.28,      96.0,      128.0};
    const int steps = 2500;
    for (int i = 0; i <= steps; ++i) rates.push_back(0.001 * std::pow(250000.0, double(i) / steps));

    double worstPpm = 0;
    double worstRate = 0;
    for (orbitrax::ClockSource source : {orbitrax::ClockSource::Internal, orbitrax::ClockSource::ExtRef10MHz}) {
        for (double mbps : rates) {
            RateRatio asked;
            ASSERT_EQ(orbitrax::RateToRatio(mbps, asked), orbitrax::kClockOk);
            DecoderBus bus;
            CClockProgrammer clock(bus);
            ASSERT_EQ(clock.ProgramReferenceClock(source, asked, false), orbitrax::kClockOk);
            RateRatio made;
            ASSERT_EQ(clock.ProgramRateClock(asked.num, asked.den, true, made), orbitrax::kClockOk) << mbps;
            ExpectBoardMakes(bus, made, "sweep");
            double ppm = std::fabs(made.Mbps() / asked.Mbps() - 1.0) * 1e6;
            if (ppm > worstPpm) {
                worstPpm = ppm;
                worstRate = mbps;
            }
        }
    }
    std::printf("worst error over %zu rates: %.4f ppm at %.6f Mbit/s\n", rates.size(), worstPpm, worstRate);
    // The search's phase detector runs at 2250 to 4000 Hz against a VCO of 64 MHz or more.
    EXPECT_LT(worstPpm, 4000.0 / 64e6 * 1e6);
}

// Without doubling (SMPTE 310M port) the range fields leave the clock unhalved; what the board decodes still
// equals the ratio reported, on the direct and on the divide-by-8 path, and that is the rate asked for
// (the search once aimed at twice the rate whatever the flag).
TEST(ProgramRateClock, UndoubledRatesAgreeWithTheBoard) {
    std::vector<double> rates = {19.392658, 38.785317, 0.5, 5.0, 70.0, 150.0, 240.0, 1.234567, 99.999};
    for (int i = 0; i <= 200; ++i) rates.push_back(0.01 * std::pow(25000.0, double(i) / 200));
    for (double mbps : rates) {
        RateRatio asked;
        ASSERT_EQ(orbitrax::RateToRatio(mbps, asked), orbitrax::kClockOk);
        DecoderBus bus;
        CClockProgrammer clock(bus);
        ASSERT_EQ(clock.ProgramReferenceClock(orbitrax::ClockSource::Internal, asked, true), orbitrax::kClockOk);
        RateRatio made;
        ASSERT_EQ(clock.ProgramRateClock(asked.num, asked.den, false, made), orbitrax::kClockOk) << mbps;
        ExpectBoardMakes(bus, made, "undoubled");
        EXPECT_LT(std::fabs(made.Mbps() / asked.Mbps() - 1.0), 4000.0 / 64e6) << mbps;
    }
}

TEST(PlanRateClock, ExactAttemptSearchAndRangeBits) {
    struct Case {
        const char* name;
        uint32_t n, m;
        bool doubling;
        bool exact, eightPath;
        uint32_t r, divider, rangeBits;
        RateRatio made;
    } cases[] = {
        // f = 54 / 3375 MHz: D 5000, R = m, N = 2 x 2 x 5000
        {"exact, odd m", 1, 3375, true, true, false, 3375, 5000, 0x60, {1, 3375}},
        // f = 162.054 MHz has no divider; f / 8 = 20.26 MHz, D 4, m -> 8000, R 4000
        {"exact, divide-by-8", 3001, 1000, true, true, true, 4000, 4, 0xD0, {3001, 1000}},
        {"exact, undoubled", 1, 3375, false, true, false, 3375, 10000, 0x20, {1, 3375}},
        {"search", 1, 1, true, false, false, 0, 2, 0x60, {1, 1}},
        {"search, divide-by-8", 200, 27, true, false, true, 0, 0, 0xD0, {0, 0}},
    };
    for (const auto& c : cases) {
        orbitrax::RateClockPlan plan;
        ASSERT_EQ(orbitrax::PlanRateClock(c.n, c.m, c.doubling, plan), orbitrax::kClockOk) << c.name;
        EXPECT_EQ(plan.exact, c.exact) << c.name;
        EXPECT_EQ(plan.eightPath, c.eightPath) << c.name;
        EXPECT_EQ(plan.rangeBits, c.rangeBits) << c.name;
        if (c.r) EXPECT_EQ(plan.synth.r, c.r) << c.name;
        if (c.divider) EXPECT_EQ(plan.divider, c.divider) << c.name;
        if (c.made.num) EXPECT_EQ(plan.made, c.made) << c.name;
        EXPECT_LT(plan.synth.a, plan.synth.b) << c.name;
    }
}

TEST(DividerFor, Limits) {
    struct Case {
        uint64_t num, den;  // MHz
        bool has;
        uint32_t divider;
    } cases[] = {
        {1, 1000, true, 64000},                    // exactly 0.001: limit 64
        {2, 1000, true, 40000},                    // 0.002: 80 / f
        {1, 1001, false, 0},                       // below 0.001
        {40, 1, true, 2},       {60, 1, true, 2},  // 112 / 60 = 1 gives 60 < 64: one more
        {100, 1, true, 1},      {113, 1, true, 1},        {128, 1, true, 1},
        {129, 1, false, 0},     {11, 10000, true, 72727},  // would be 72727, beyond the 16-bit divider
                                                           // register
    };
    for (const auto& c : cases) {
        uint32_t d = 0;
        bool has = orbitrax::DividerFor(c.num, c.den, d);
        if (c.divider > 0xFFFF) {
            EXPECT_FALSE(has) << c.num << "/" << c.den;
            continue;
        }
        EXPECT_EQ(has, c.has) << c.num << "/" << c.den;
        if (c.has) EXPECT_EQ(d, c.divider) << c.num << "/" << c.den;
    }
}

TEST(ProgramRateClock, UnreachableRateWritesNothing) {
    DecoderBus bus;
    CClockProgrammer clock(bus);
    RateRatio made{7, 9};
    // 0.00045 Mbit/s: neither f nor g reaches 0.001 MHz.
    EXPECT_EQ(clock.ProgramRateClock(1, 60000, true, made), orbitrax::kClockNoSynthesis);
    EXPECT_EQ(clock.ProgramRateClock(0, 1, true, made), orbitrax::kClockBadArgument);
    EXPECT_EQ(bus.writes, 0);
    EXPECT_EQ(made, (RateRatio{7, 9}));
}

TEST(ProgramRateClock, WaitsAndModeBitsByCase) {
    struct Case {
        orbitrax::ClockSource source;
        double mbps;
        uint32_t mode;
    } cases[] = {
        {orbitrax::ClockSource::Internal, 27.0, 0xB0},  // 108 MHz VCO
        {orbitrax::ClockSource::Internal, 16.0, 0xD0},  // 64 MHz
        {orbitrax::ClockSource::ExtRef27MHz, 27.0, 0x20},
        {orbitrax::ClockSource::ExtRefIfft, 16.0, 0x40},
    };
    for (const auto& c : cases) {
        DecoderBus bus;
        CClockProgrammer clock(bus);
        RateRatio asked, made;
        orbitrax::RateToRatio(c.mbps, asked);
        ASSERT_EQ(clock.ProgramReferenceClock(c.source, asked, false), orbitrax::kClockOk);
        bus.waits.clear();
        ASSERT_EQ(clock.ProgramRateClock(asked.num, asked.den, true, made), orbitrax::kClockOk);
        EXPECT_EQ(bus.decoder.RateSynth().modeBits, c.mode) << int(c.source) << " " << c.mbps;
        EXPECT_EQ(bus.waits, std::vector<int>{200});
        EXPECT_TRUE(bus.decoder.ReferenceLocked());
    }
}

TEST(ProgramReferenceClock, ClockControlValuesAndReferenceWords) {
    struct Case {
        orbitrax::ClockSource source;
        uint32_t normal, port310m;
        int synthCode;
        uint32_t r, b, a;  // reference words, P = 32; r 0 when none are sent
    } cases[] = {
        {orbitrax::ClockSource::Internal, 96, 32, 0, 0, 0, 0},
        {orbitrax::ClockSource::ExtRef10MHz, 100, 36, 2, 125, 42, 6},
        {orbitrax::ClockSource::ExtRef27MHz, 100, 36, 3, 350, 43, 24},
        {orbitrax::ClockSource::ExtRefIfft, 100, 36, 6, 128, 53, 5},
    };
    for (const auto& c : cases) {
        for (bool port : {false, true}) {
            DecoderBus bus;
            CClockProgrammer clock(bus);
            ASSERT_EQ(clock.ProgramReferenceClock(c.source, {1, 1}, port), orbitrax::kClockOk);
            EXPECT_EQ(bus.decoder.ClockControl(), port ? c.port310m : c.normal);
            EXPECT_EQ(CClockProgrammer::SynthCode(c.source), c.synthCode);
            EXPECT_TRUE(bus.waits.empty());
            const auto& ref = bus.decoder.ReferenceSynth();
            if (c.r == 0) {
                EXPECT_FALSE(ref.haveR);
                continue;
            }
            ASSERT_TRUE(ref.Usable());
            EXPECT_EQ(ref.p, 32u);
            EXPECT_EQ(ref.r, c.r);
            EXPECT_EQ(ref.b, c.b);
            EXPECT_EQ(ref.a, c.a);
            EXPECT_EQ(ref.modeBits, 0x60u);
        }
    }
    DecoderBus bus;
    CClockProgrammer clock(bus);
    EXPECT_EQ(clock.ProgramReferenceClock(static_cast<orbitrax::ClockSource>(6), {1, 1}, false), orbitrax::kClockBadSource);
    EXPECT_EQ(bus.writes, 0);
}

// External parallel and serial clocks: the reference synthesiser locks 54 MHz to the byte clock of the play
// rate and the board plays at eight times that byte clock; the rate synthesiser is left alone.
TEST(ProgramReferenceClock, ExternalByteClock) {
    for (orbitrax::ClockSource source : {orbitrax::ClockSource::ExtParallel, orbitrax::ClockSource::ExtSerial}) {
        for (double mbps : {1.28, 19.392658, 100.0, 250.0}) {
            DecoderBus bus;
            CClockProgrammer clock(bus);
            RateRatio rate, made;
            orbitrax::RateToRatio(mbps, rate);
            ASSERT_EQ(clock.ProgramReferenceClock(source, rate, false), orbitrax::kClockOk) << mbps;
            EXPECT_EQ(bus.waits, std::vector<int>{600});
            EXPECT_EQ(bus.decoder.ClockControl(), source == orbitrax::ClockSource::ExtParallel ? 198u : 139u);
            EXPECT_EQ(bus.decoder.ReferenceSynth().p, 64u);

            // Decoder with the byte clock really at rate / 8: the reference locks.
            bus.decoder.SetReferenceInput(uint64_t(27000000) * rate.num, uint64_t(rate.den) * 8);
            EXPECT_TRUE(bus.decoder.ReferenceLocked()) << mbps;
            Made d = DecodedRate(bus);
            EXPECT_NEAR(double(d.num) / d.den, mbps * 1e6, 1e-6 * mbps * 1e6);

            int writes = bus.writes;
            ASSERT_EQ(clock.ProgramRateClock(rate.num, rate.den, true, made), orbitrax::kClockOk);
            EXPECT_EQ(bus.writes, writes);
            EXPECT_EQ(made, rate);
        }
    }
}

TEST(ProgramReferenceClock, ByteClockBelowTheSearchIsRefused) {
    DecoderBus bus;
    CClockProgrammer clock(bus);
    ASSERT_EQ(clock.ProgramReferenceClock(orbitrax::ClockSource::ExtRef10MHz, {1, 1}, false), orbitrax::kClockOk);
    int writes = bus.writes;
    uint32_t control = clock.ClockControlShadow();
    RateRatio slow;
    orbitrax::RateToRatio(1.27, slow);
    EXPECT_EQ(clock.ProgramReferenceClock(orbitrax::ClockSource::ExtParallel, slow, false),
              orbitrax::kClockByteClockTooSlow);
    EXPECT_EQ(clock.CurrentSource(), orbitrax::ClockSource::ExtRef10MHz);
    EXPECT_EQ(clock.ClockControlShadow(), control);
    EXPECT_EQ(bus.writes, writes);
    EXPECT_STRNE(orbitrax::ClockResultText(orbitrax::kClockByteClockTooSlow), "");
}

TEST(ProgramRateClock, BusFailureIsReported) {
    DecoderBus bus;
    CClockProgrammer clock(bus);
    bus.failAfter = 5;
    RateRatio made{7, 9};
    EXPECT_EQ(clock.ProgramRateClock(1, 1, true, made), orbitrax::kClockBusError);
    EXPECT_EQ(made, (RateRatio{7, 9}));
}

// The setters' path: limits first, then the ratio the synthesiser makes; a refusal changes nothing.
TEST(ProgramPlayRate, LimitsAndStoredRatio) {
    DecoderBus bus;
    CClockProgrammer clock(bus);
    RateRatio stored{5, 7};
    EXPECT_EQ(orbitrax::ProgramPlayRateMbps(clock, 250.5, stored), orbitrax::kClockOutOfRange);
    EXPECT_EQ(orbitrax::ProgramPlayRateMbps(clock, 0.0009, stored), orbitrax::kClockOutOfRange);
    EXPECT_EQ(orbitrax::ProgramPlayRate(clock, 0, 1, stored), orbitrax::kClockOutOfRange);
    EXPECT_EQ(orbitrax::ProgramPlayRate(clock, 1, 2000000001, stored), orbitrax::kClockOutOfRange);
    EXPECT_EQ(orbitrax::ProgramPlayRate(clock, 10, 1, stored), orbitrax::kClockOutOfRange);  // 270 Mbit/s
    EXPECT_EQ(bus.writes, 0);
    EXPECT_EQ(stored, (RateRatio{5, 7}));

    ASSERT_EQ(orbitrax::ProgramPlayRate(clock, 2000000000, 1000000000, stored), orbitrax::kClockOk);
    EXPECT_EQ(stored, (RateRatio{2, 1}));
    ASSERT_EQ(orbitrax::ProgramPlayRate(clock, 9274, 12912, stored), orbitrax::kClockOk);
    EXPECT_EQ(stored, (RateRatio{4637, 6456}));
    ExpectBoardMakes(bus, stored, "setter");
}

// With an external byte clock a new rate moves the reference; a rate below its reach is refused and the
// old reference stays.
TEST(ProgramPlayRate, ExternalClockFollowsTheRate) {
    DecoderBus bus;
    CClockProgrammer clock(bus);
    ASSERT_EQ(clock.ProgramReferenceClock(orbitrax::ClockSource::ExtSerial, {1, 1}, false), orbitrax::kClockOk);
    auto before = bus.decoder.ReferenceSynth();
    RateRatio stored{1, 1};
    ASSERT_EQ(orbitrax::ProgramPlayRate(clock, 1, 2, stored), orbitrax::kClockOk);
    EXPECT_EQ(stored, (RateRatio{1, 2}));
    EXPECT_NE(bus.decoder.ReferenceSynth().r * before.N(), before.r * bus.decoder.ReferenceSynth().N());
    auto moved = bus.decoder.ReferenceSynth();
    EXPECT_EQ(orbitrax::ProgramPlayRateMbps(clock, 1.0, stored), orbitrax::kClockByteClockTooSlow);
    EXPECT_EQ(stored, (RateRatio{1, 2}));
    EXPECT_EQ(bus.decoder.ReferenceSynth().r, moved.r);
    EXPECT_EQ(bus.decoder.ReferenceSynth().b, moved.b);
}

}  // namespace
