// PCR accuracy of what the instrument played: the play engine restamps a programme on the simulated
// board (virtual time, 27 Mbit/s) out of a file: port, with PCR stress of a known sine amplitude or
// without stress; `orbitrax --analyze --full` then reads the file. The stress amplitude is the
// accuracy figure expected; without stress the restamped PCRs stay within the 500 ns limit.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "orbitrax/analysis/AnalyzeCommand.h"
#include "orbitrax/engine/CPlayEngine.h"
#include "orbitrax/engine/PlayCardSetup.h"
#include "tests/orbitrax/engine/SimCardFixture.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace orbitrax {
namespace {

uint64_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// The first value of `key` after `after` (our JSON has one key per line).
double JsonNumber(const std::string& json, const std::string& key, size_t after = 0) {
    const size_t at = json.find("\"" + key + "\": ", after);
    if (at == std::string::npos || json.compare(at + key.size() + 4, 4, "null") == 0) return -1;
    return std::atof(json.c_str() + at + key.size() + 4);
}

// Plays `programme` in a loop until `bytes` have left the port; returns the --full JSON of the output.
std::string PlayAndAnalyse(const test::Bytes& programme, bool stress, int32_t amplitudeTicks, uint64_t bytes) {
    cardtest::SimCard sim;
    EXPECT_EQ(sim.card->OpenCard(), 0);
    sim.clock->SetRate(27'000'000, 1);
    test::TempDir dir;
    const std::string output = dir.File("played.ts");
    std::string error;
    EXPECT_EQ(sim.Board().SetPlayPort("file:" + output, error), 0) << error;

    PlayEngineSinks sinks;
    sinks.post = [](EngineEventMessage) {};
    sinks.send = [](EngineEventMessage) {};
    sinks.nowSeconds = [] { return int64_t{0}; };
    PlayEngineTimings timings;
    timings.pumpWaitMs = 10;
    CPlayEngine engine(*sim.card, sinks, timings);

    PlaySettings s;
    s.path = dir.Write("programme.ts", programme);
    s.count = programme.size() / 188;
    s.loop = true;
    s.playRate = s.timeBase = RateRatio{1, 1};
    s.update = true;
    s.pcrPids = {PlayPcrPid{2, 0}};  // ProgrammeAtRate: the first PCR is packet 2's
    s.entryOfPid[0x101] = 0;
    s.stressOn = stress;
    s.stress = PcrStressSettings{.pid = 0x101, .pattern = StressPattern::Sine, .amplitude = amplitudeTicks, .period = 100};
    // The board completes each PCR with its own clock as the packet leaves (the update bit of the mode word).
    PlayModeSettings mode;
    mode.streamType = ts::StreamType::Mpeg2;
    mode.update = true;
    EXPECT_EQ(ConfigureCardForPlay(*sim.card, mode, PlayCardHooks{}), 0);
    EXPECT_EQ(engine.Start(s), 0);
    const bool played = cardtest::WaitUntil(
        [&] {
            sim.Board().Advance(2'000'000);
            return FileSize(output) >= bytes;
        },
        60.0);
    EXPECT_TRUE(played) << FileSize(output) << " of " << bytes << " bytes played";
    engine.Stop();
    sim.Board().SetPlayPort("null", error);  // closes the file

    std::ostringstream out, err;
    EXPECT_EQ(analysis::RunAnalyzeCommand({"--analyze", output, "--full", "--json", "--standard", "MPEG2"}, out, err), 0)
        << err.str();
    return out.str();
}

TEST(PlayedPcr, StressAmplitudeIsTheMeasuredAccuracyAndNoStressStaysWithinTheLimit) {
    // 27 Mbit/s written, a PCR every other packet; the loop's joins are restamped into one time base.
    const test::Bytes programme = test::ProgrammeAtRate(188 * 5000, 27.0);
    struct Case {
        const char* name;
        bool stress;
        int32_t amplitudeTicks;
    } cases[] = {
        {.name = "sine stress of 100 us", .stress = true, .amplitudeTicks = 2700},
        {.name = "sine stress of 20 us", .stress = true, .amplitudeTicks = 540},
        {.name = "update on, no stress", .stress = false, .amplitudeTicks = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = PlayAndAnalyse(programme, c.stress, c.amplitudeTicks, 30u << 20);
        const size_t pcrPid = json.find("\"pid\": 257,", json.find("\"pids\": ["));
        ASSERT_NE(pcrPid, std::string::npos);
        const double accuracyNs = JsonNumber(json, "pcr_accuracy_max_ns", pcrPid);
        ASSERT_GE(accuracyNs, 0) << json.substr(0, 3000);
        if (c.stress)
            EXPECT_NEAR(accuracyNs, c.amplitudeTicks * 1000.0 / 27, c.amplitudeTicks * 1000.0 / 27 * 0.1);
        else
            EXPECT_LT(accuracyNs, 500);
        EXPECT_NEAR(JsonNumber(json, "rate_bps"), 27e6, 27e6 * 1e-4);
        EXPECT_EQ(JsonNumber(json, "continuity_errors", pcrPid), 0);  // counters continued across the loop
        EXPECT_LT(JsonNumber(json, "pcr_interval_max_ms", pcrPid), 40);
    }
}

}  // namespace
}  // namespace orbitrax
