// Clock arithmetic costs and accuracy, each against a baseline measured in the same run:
//  - ProgramRateClock for the slowest rates (full R search) against an exact-attempt rate; goal < 1 ms.
//  - the worst error, in ppm, of the rates the synthesiser makes over a sweep of 0.001 to 250 Mbit/s,
//    checked against the board's own decoding of the register writes.
//  - StressValue, PcrField and ShiftPts per packet against copying the 188-byte packet.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hwsim/SynthDecoder.h"
#include "orbitrax/engine/CClockProgrammer.h"
#include "orbitrax/engine/CPcrRestamper.h"
#include "orbitrax/engine/CPcrStress.h"
#include "orbitrax/engine/RateRatio.h"

namespace {

using Clock = std::chrono::steady_clock;

class NullBus : public orbitrax::CClockBus {
public:
    int WriteRegister(uint32_t, uint32_t) override { return 0; }
    int ReadRegister(uint32_t, uint32_t& v) override {
        v = 0;
        return 0;
    }
    void WaitMs(int) override {}
};

// Reads and waits stay as in NullBus; only writes reach the decoder, which builds up its state
// from them.
class DecoderBus : public NullBus {
public:
    int WriteRegister(uint32_t offset, uint32_t value) override {
        decoder.Write(offset, value);
        return 0;
    }
    hwsim::SynthDecoder decoder;
};

// Volatile, so the compiler must perform each update and cannot discard the timed work that feeds
// it.
volatile uint64_t g_sink = 0;

// Nanoseconds per call of f, the best of a few rounds.
template <class F>
double NsPerCall(F&& f, int calls) {
    // The minimum of five rounds drops those slowed by other work. Each round restarts i at 0, but
    // anything f captures carries on from the round before. The loop's own cost is included.
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i) f(i);
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
        best = std::min(best, ns);
    }
    return best;
}

// One programmer serves all 1000 calls (5 rounds of 200), so its construction is not timed.
double ProgramNs(const orbitrax::RateRatio& r) {
    NullBus bus;
    orbitrax::CClockProgrammer clock(bus);
    return NsPerCall(
        [&](int) {
            orbitrax::RateRatio made;
            clock.ProgramRateClock(r.num, r.den, true, made);
            g_sink = g_sink + made.num;
        },
        200);
}

void SearchTime() {
    // As a fraction of 27 MHz this is 27,000,000 / 3375 = 8000 bit/s.
    const orbitrax::RateRatio exact{1, 3375};  // found by the exact attempt
    double base = ProgramNs(exact);
    std::printf("ProgramRateClock, exact attempt (1/3375):        %9.1f us\n", base / 1000);
    double worst = 0;
    for (double mbps : {0.001, 0.0123457, 6.187469, 19.392658, 38.785317, 99.999999, 127.9, 249.999999}) {
        orbitrax::RateRatio r;
        orbitrax::RateToRatio(mbps, r);
        orbitrax::RateClockPlan plan;
        // Planned separately, outside the timing, only to label the row as exact or search.
        orbitrax::PlanRateClock(r.num, r.den, true, plan);
        double ns = ProgramNs(r);
        worst = std::max(worst, ns);
        std::printf("ProgramRateClock %-11.6f Mbit/s (%s): %9.1f us  x%.1f of exact\n", mbps,
                    plan.exact ? "exact " : "search", ns / 1000, ns / base);
    }
    std::printf("worst ProgramRateClock: %.1f us per call (goal below 1000 us: %s)\n", worst / 1000,
                worst < 1e6 ? "met" : "NOT met");
}

void SweepPpm() {
    // With the grids below this makes 7 + 2501 + 4001 + 20001 = 26510 rates. Each grid runs from
    // 0.001 (i = 0) through 0.5 (halfway) to 250 (i = steps).
    std::vector<double> rates = {0.001, 19.392658, 38.785317, 32.507937, 27.0, 13.5, 250.0};
    // Two log-spaced grids (one of them the unit test's) and a dense one.
    for (int steps : {2500, 4000, 20000})
        for (int i = 0; i <= steps; ++i) rates.push_back(0.001 * std::pow(250000.0, double(i) / steps));
    double worstPpm = 0, worstRate = 0;
    int mismatches = 0;
    auto t0 = Clock::now();
    for (double mbps : rates) {
        orbitrax::RateRatio asked, made;
        orbitrax::RateToRatio(mbps, asked);
        // A new bus and programmer for each rate, so no register state from the previous rate can
        // hide a missing write.
        DecoderBus bus;
        orbitrax::CClockProgrammer clock(bus);
        clock.ProgramReferenceClock(orbitrax::ClockSource::Internal, asked, false);
        // A refused rate counts as a mismatch and is skipped, since there is no result to compare.
        if (clock.ProgramRateClock(asked.num, asked.den, true, made) != orbitrax::kClockOk) {
            ++mismatches;
            continue;
        }
        uint64_t num = 0, den = 0;
        bool ok = bus.decoder.OutputBitRate(num, den);
        // Tests num/den == 27000000 * made.num / made.den without rounding, by cross-multiplying;
        // 128 bits keep the products from overflowing. For made = 1/3375 and a decoded 8000/1,
        // both sides are 27,000,000.
        unsigned __int128 lhs = (unsigned __int128)num * made.den;
        unsigned __int128 rhs = (unsigned __int128)27000000 * made.num * den;
        if (!ok || lhs != rhs) ++mismatches;
        // Measured against the asked ratio, not mbps, so any rounding in RateToRatio is left out.
        // 10,000,010 bit/s for 10,000,000 asked is 1 ppm. If num and den are still 0 the result is
        // NaN, which fails the comparison below and leaves the worst case alone.
        double ppm = std::fabs(double(num) / double(den) / (asked.Mbps() * 1e6) - 1.0) * 1e6;
        if (ppm > worstPpm) worstPpm = ppm, worstRate = mbps;
    }
    double sec = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf(
        "sweep of %zu rates 0.001..250 Mbit/s: worst %.3f ppm at %.6f Mbit/s; decoder mismatches %d; "
        "%.1f us per rate\n",
        rates.size(), worstPpm, worstRate, mismatches, sec * 1e6 / rates.size());
}

void PerPacket() {
    const int calls = 1000000;
    std::array<uint8_t, 188> packet{}, copy{};
    packet[0] = 0x47;
    std::vector<uint8_t> file(188 * 4096);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7);
    double base = NsPerCall(
        [&](int i) {
            // The mask cycles through the 4096 packets of the buffer: i = 4097 copies packet 1, at
            // offset 188. The byte read afterwards varies with i, so the whole copy has to be
            // made.
            std::memcpy(copy.data(), &file[188 * (i & 4095)], copy.size());
            g_sink = g_sink + copy[i % 188];
        },
        calls);
    std::printf("baseline: copy of a 188-byte packet     %7.2f ns\n", base);

    // Relies on the patterns being numbered from 0 without holes and on Offset being the last; one
    // added after it would not be measured.
    for (int pattern = 0; pattern <= static_cast<int>(orbitrax::StressPattern::Offset); ++pattern) {
        orbitrax::PcrStressSettings s{0x100, static_cast<orbitrax::StressPattern>(pattern), 27000, 300, 100};
        orbitrax::CPcrStress stress(s, 12345);
        double ns =
            NsPerCall([&](int) { g_sink = g_sink + static_cast<uint64_t>(stress.StressValue()); }, calls);
        std::printf("StressValue pattern %d                  %7.2f ns  x%.2f of the copy\n", pattern, ns,
                    ns / base);
    }

    orbitrax::PcrStressSettings s{0x100, orbitrax::StressPattern::Sine, 27000, 300, 100};
    orbitrax::CPcrRestamper stamper(123456789, orbitrax::CPcrStress(s));
    // The same PID as in the settings and in the timed call, so that the stressed path is the one
    // measured.
    stamper.SetStressPid(0x100);
    double pcr = NsPerCall(
        [&](int) {
            // In a transport packet the PCR field takes bytes 6 to 11, so the byte read next lies
            // inside it.
            stamper.PcrField(0x100, &packet[6]);
            g_sink = g_sink + packet[10];
        },
        calls);
    std::printf("PcrField (stressed PID, sine)           %7.2f ns  x%.2f of the copy\n", pcr, pcr / base);

    orbitrax::PtsShift shift;
    shift.pcrBase = 1000;
    // 27 Mbit/s * 4637 / 6456 is 19.392658 Mbit/s, one of the rates timed in SearchTime.
    shift.timeBase = orbitrax::TimeBase::For(188, {4637, 6456});
    // A PCR counts 300 units for each step of its 90 kHz base, so this is base 5000.
    shift.firstPcrValue = 5000 * 300;
    // A PTS of zero in its five-byte form: the 0010 prefix, with the marker bits set in the first,
    // third and fifth bytes.
    uint8_t field[5] = {0x21, 0, 1, 0, 1};
    double pts = NsPerCall(
        [&](int i) {
            orbitrax::ShiftPts(field, shift, i);
            g_sink = g_sink + field[4];
        },
        calls);
    std::printf("ShiftPts                                %7.2f ns  x%.2f of the copy\n", pts, pts / base);
}

}  // namespace

// A missed goal or a mismatch shows only in the printed text; the exit code stays 0.
int main() {
    SearchTime();
    SweepPpm();
    PerPacket();
    return 0;
}
