// Restamping throughput on one core: the same TS packets copied plainly, and copied then restamped with
// update on (continuity counters continued, PCRs from the initial value plus a stress, PTS/DTS shifted,
// TDTs rewritten), as the play thread does on every pass after the first. Both are measured in this run;
// the ratio is the price of restamping.
// Usage: play_restamp [MiB of packets per round, default 256] [rounds, default 5]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orbitrax/engine/CPcrRestamper.h"
#include "orbitrax/engine/CRestamper.h"
#include "tests/support/StreamBuilder.h"

using namespace orbitrax;
using Clock = std::chrono::steady_clock;

namespace {

// A stream shaped like a broadcast service: video with a PCR every 40th packet and a PES start every
// 100th, audio PES every 20th, a TDT every 5000th, nulls every 10th, the rest video payload.
std::vector<uint8_t> MakeStream(std::size_t packets) {
    std::vector<uint8_t> s;
    s.reserve(packets * 188);
    uint8_t cc[8192] = {};
    for (std::size_t i = 0; i < packets; ++i) {
        uint16_t pid = 0x100;
        if (i % 10 == 9) pid = 0x1FFF;
        else if (i % 20 == 3) pid = 0x101;
        else if (i % 5000 == 7) pid = 0x14;
        const bool pcr = pid == 0x100 && i % 40 == 0;
        test::Packet p = pcr ? test::PcrPacket(pid, cc[pid]++, i * 188 * 8, true, 0xA5)
                             : test::MakePacket(pid, false, cc[pid]++, 0, 0xA5);
        const std::size_t at = pcr ? 12 : 4;
        if ((pid == 0x100 && i % 100 == 0) || pid == 0x101) {
            p[1] |= 0x40;
            const test::Bytes head = test::PesHeader(pid == 0x100 ? 0xE0 : 0xC0, 900000 + i * 10, 890000 + i * 10);
            std::copy(head.begin(), head.end(), p.begin() + at);
        }
        if (pid == 0x14) {
            p[1] |= 0x40;
            const uint8_t tdt[] = {0, 0x70, 0x70, 0x05, 0xE3, 0x5A, 0x12, 0x00, 0x00};
            std::copy(std::begin(tdt), std::end(tdt), p.begin() + 4);
        }
        s.insert(s.end(), p.begin(), p.end());
    }
    return s;
}

// Keeps the compiler from dropping a copy whose result is read only here.
void Touch(void* p) { asm volatile("" : : "r"(p) : "memory"); }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::size_t packets = (mib << 20) / 188;
    const std::vector<uint8_t> source = MakeStream(packets);
    std::vector<uint8_t> out(source.size());

    PlaySettings s;
    s.update = true;
    s.tdtTotUpdate = true;
    s.pcrBase = 1234567;
    s.playRate = s.timeBase = RateRatio{1, 1};
    s.pcrPids = {PlayPcrPid{0, 0}};
    s.entryOfPid[0x100] = s.entryOfPid[0x101] = 0;
    s.stressOn = true;
    s.stress = PcrStressSettings{0x100, StressPattern::Sine, 2700, 100, 50};
    uint16_t counter = 0;
    CRestamper restamper(s, [&] {
        TimeInputs in;
        in.timeCounter = ++counter;
        in.rate = s.playRate;
        return in;
    });
    restamper.Start(0);

    double bestCopy = 1e9, bestRestamp = 1e9;
    uint64_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        for (std::size_t i = 0; i < packets; ++i) std::memcpy(&out[i * 188], &source[i * 188], 188);
        Touch(out.data());
        auto t1 = Clock::now();
        sink += out[r % out.size()];
        // Every round after the first is a later pass: counters are continued, not just stored.
        for (std::size_t i = 0; i < packets; ++i) {
            std::memcpy(&out[i * 188], &source[i * 188], 188);
            if (restamper.Restamp(std::span<uint8_t>(&out[i * 188], 188), static_cast<int64_t>(i), r == 0) != 0) {
                std::fprintf(stderr, "restamp failed at %zu\n", i);
                return 1;
            }
        }
        Touch(out.data());
        auto t2 = Clock::now();
        sink += out[(r * 7) % out.size()];
        if (r > 0) {
            bestCopy = std::min(bestCopy, Seconds(t1 - t0));
            bestRestamp = std::min(bestRestamp, Seconds(t2 - t1));
        }
    }
    const double copyPps = packets / bestCopy, restampPps = packets / bestRestamp;
    std::printf("packets per round: %zu (%zu MiB), best of %d rounds\n", packets, mib, rounds - 1);
    std::printf("plain copy:      %12.0f packets/s  %7.2f Gbit/s\n", copyPps, copyPps * 188 * 8 / 1e9);
    std::printf("copy + restamp:  %12.0f packets/s  %7.2f Gbit/s\n", restampPps, restampPps * 188 * 8 / 1e9);
    std::printf("restamp / copy time: %.2f (goal <= 3), restamp rate goal > 2.5 Gbit/s: %s\n",
                bestRestamp / bestCopy, restampPps * 188 * 8 / 1e9 > 2.5 ? "met" : "not met");
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}
