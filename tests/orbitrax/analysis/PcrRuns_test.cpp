// Rates over continuous PCR runs: joins, restarts and the wrap of the clock.

#include "orbitrax/analysis/PcrRuns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orbitrax/analysis/CStreamAnalysis.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"
#include "ts/Pcr.h"

namespace orbitrax::analysis {
namespace {

// One PCR as the rate calculation receives it: the packet it was in, its value in 27 MHz ticks and
// whether its discontinuity indicator was set.
struct Sample {
    int64_t index;
    uint64_t pcr;
    bool discontinuity = false;
};

// 10 packets of 188 bytes per 1 ms (27,000 ticks): 15.04 Mbit/s wherever a run is continuous.
constexpr double kRate = 10 * 188 * 8 / 1e-3 / 1e6;

// Returns steps + 1 samples, so 0 steps is a single PCR. The modulo lets a run pass the clock's
// wrap and go on from 0.
std::vector<Sample> Steps(int64_t firstIndex, uint64_t firstPcr, int steps) {
    std::vector<Sample> v;
    for (int i = 0; i <= steps; ++i) v.push_back({firstIndex + 10 * i, (firstPcr + 27000ull * uint64_t(i)) % ts::kPcrModulus});
    return v;
}

// Joins the parts without renumbering, so the caller chooses first indexes that keep rising:
// Steps(0, 1000, 50) ends at packet 500 and the next part starts at 510.
std::vector<Sample> Cat(std::vector<std::vector<Sample>> parts) {
    std::vector<Sample> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(PcrRunRate, SumsTheContinuousRunsOnly) {
    // Five steps short of the wrap, so the sixth sample has the PCR value 0.
    const uint64_t wrapStart = ts::kPcrModulus - 27000 * 5;
    // Without the indicator the second part would continue the first (2 ms later, 10 packets on).
    std::vector<Sample> withDiscontinuity = Cat({Steps(0, 1000, 20), Steps(210, 1000 + 27000 * 22, 20)});
    // Steps of 20 gives 21 samples, so index 21 is the first of the second part. Were the parts
    // taken as one run, 410 packets in 42 ms would pull the rate from 15.04 down to about 14.68
    // Mbit/s.
    withDiscontinuity[21].discontinuity = true;
    // The clock falls from 1,540,000 to 900,000 ticks, about 24 ms back.
    std::vector<Sample> smallJumpBack = Cat({Steps(0, 1'000'000, 20), Steps(210, 900'000, 20)});
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        int runs;
        double rate;
    } cases[] = {
        {.name = "one run", .samples = Steps(0, 1000, 50), .runs = 1, .rate = kRate},
        {.name = "two copies joined", .samples = Cat({Steps(0, 1000, 50), Steps(510, 1000, 50)}), .runs = 2, .rate = kRate},
        {.name = "ten copies joined",
         .samples = Cat({Steps(0, 9, 9), Steps(100, 9, 9), Steps(200, 9, 9), Steps(300, 9, 9), Steps(400, 9, 9), Steps(500, 9, 9),
                         Steps(600, 9, 9), Steps(700, 9, 9), Steps(800, 9, 9), Steps(900, 9, 9)}),
         .runs = 10,
         .rate = kRate},
        {.name = "a jump forward past 100 ms", .samples = Cat({Steps(0, 1000, 20), Steps(210, 90'000'000, 20)}), .runs = 2, .rate = kRate},
        {.name = "a jump back of a few ms", .samples = smallJumpBack, .runs = 2, .rate = kRate},
        {.name = "the discontinuity indicator", .samples = withDiscontinuity, .runs = 2, .rate = kRate},
        {.name = "across the 33-bit wrap", .samples = Steps(0, wrapStart, 20), .runs = 1, .rate = kRate},
        {.name = "a single PCR", .samples = Steps(0, 1000, 0), .runs = 0, .rate = -1},
        {.name = "PCRs always more than 100 ms apart",
         .samples = {{0, 0}, {10, 3'000'000}, {20, 6'000'000}},
         .runs = 0,
         .rate = -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcrRunRate r;
        for (const Sample& s : c.samples) r.Add(s.index, s.pcr, s.discontinuity);
        // A run needs two neighbouring PCRs that belong together. A single PCR makes none, nor do
        // PCRs 3,000,000 ticks (111 ms) apart, and with no run the rate is -1.
        EXPECT_EQ(r.Runs(), c.runs);
        EXPECT_NEAR(r.RateMbps(188), c.rate, 1e-9);
    }
}

// The instrument's rate (what it plays the file at by default) from a file of joined copies.
TEST(PcrRunRate, TheInstrumentsRateOfJoinedCopiesIsTheRateOfOne) {
    const test::Bytes one = test::ProgrammeAtRate(188 * 3000, 4.0);
    for (int copies : {1, 2, 10}) {
        SCOPED_TRACE(copies);
        test::Bytes joined;
        // The clock jumps back at each join. Taking the whole file's bytes over the time from
        // first to last PCR would overstate the rate, nearly tenfold for ten copies.
        for (int i = 0; i < copies; ++i) joined.insert(joined.end(), one.begin(), one.end());
        test::TempFile f(joined);
        CStreamAnalysis a;
        ASSERT_EQ(a.AnalyzeFile(f.Path(), int64_t(joined.size()), ts::StreamType::Mpeg2), 1);
        EXPECT_NEAR(a.Summary().rate, 4.0, 4.0 * 1e-6);
    }
}

}  // namespace
}  // namespace orbitrax::analysis
