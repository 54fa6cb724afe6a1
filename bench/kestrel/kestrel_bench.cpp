// Program messages parsed and dispatched per second, in-process through the in-memory driver,
// beside the figures of an open-source C SCPI parser measured on this kind of machine. The
// baseline of the same run is the bare cost of reading the same bytes as tokens.
#include "tests/orbitrax/KestrelSrc/KestrelFixture.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace kestrel;
using namespace kestrel::fixture;

namespace {

constexpr int kBatch = 1000;
constexpr double kSeconds = 0.4;

// Reads every token until the driver closes; the floor under any parser.
struct TokenReader {
    static long run(MemDriver& d)
    {
        long n = 0;
        for (;;) {
            const DriverMsg t = d.read();
            if (t.isClose())
                return n;
            n += t.byte;
        }
    }
};

double bestRate(const std::string& message, bool baseline)
{
    double best = 0;
    for (int rep = 0; rep < 3; ++rep) {
        Session s;
        s.driver.keepResponses = false;
        for (int i = 0; i < kBatch; ++i)
            s.driver.feedMessage(message);
        long messages = 0;
        volatile long sink = 0;
        const auto t0 = std::chrono::steady_clock::now();
        double elapsed = 0;
        do {
            s.driver.rewind();
            if (baseline)
                sink = sink + TokenReader::run(s.driver);
            else
                s.cp.run();
            messages += kBatch;
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        } while (elapsed < kSeconds);
        if (!baseline && s.driver.responseCount == 0 && message.find('?') != std::string::npos)
            std::printf("  (no responses for %s)\n", message.c_str());
        best = std::max(best, messages / elapsed);
    }
    return best;
}

} // namespace

int main()
{
    struct Kind {
        const char* name;
        std::string message;
        double anchor; // M messages/s, 0 when none was measured
    };
    const Kind kinds[] = {
        {"*IDN?", "*IDN?", 1.67},
        {":SYST:ERR?", ":SYST:ERR?", 0.56},
        {":PLAY:CLOCk:RATE 19.392658", ":PLAY:CLOCk:RATE 19.392658", 0},
        {"undefined header", ":FOO:BAR", 0.66},
        {"2-unit compound", ":PLAY:CLOC:RATE 19.392658;RATE?", 0.30},
        {"10-unit compound",
         ":PLAY:LOOP ON;LOOP?;PACK 188;PACK?;CLOC:RATE 19.392658;RATE?;SOUR INT;SOUR?;:SYST:MODE PLAY;MODE?", 0},
    };
    std::printf("%-28s %10s %10s %9s %12s %9s\n", "message kind", "M msg/s", "anchor", "vs anchor", "token floor",
                "vs floor");
    for (const Kind& k : kinds) {
        const double rate = bestRate(k.message, false) / 1e6;
        const double floor = bestRate(k.message, true) / 1e6;
        char anchor[32] = "-", ratio[32] = "-";
        if (k.anchor > 0) {
            std::snprintf(anchor, sizeof anchor, "%.2f", k.anchor);
            std::snprintf(ratio, sizeof ratio, "%.2fx%s", rate / k.anchor, rate < k.anchor / 2 ? " LOW" : "");
        }
        std::printf("%-28s %10.3f %10s %9s %12.3f %8.2f%%\n", k.name, rate, anchor, ratio, floor, 100.0 * rate / floor);
    }
    std::printf("anchor: open-source C SCPI parser on the same kinds of message; goal: no kind below half of it\n");
    return 0;
}
