// The play path, WriteWords -> pump thread -> bridge DMA -> play FIFO -> port, on the simulated board.
//  (a) unthrottled throughput into the null port, beside a plain memcpy of the same bytes in this run;
//  (b) 250 Mbit/s in real time for 10 s into the null port: play-empty events and the CPU time it took.
// Usage: cardlib_play_path [MiB for (a), default 1024] [seconds for (b), default 10]

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "hwsim/PciBus.h"
#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/engine/CSimDriver.h"

using namespace orbitrax;
using Clock = std::chrono::steady_clock;

namespace {

// Times a simulated card's play path by pushing one shared 1 MiB block through it again and again.
// Player builds the clock, bus and card and starts the play pump, so both measurements begin with
// a running card. The unthrottled run uses virtual time and ends when the board's played count
// reaches the bytes sent. The real-time run feeds from a second thread while the main thread
// sleeps through the window, then compares counters taken at both ends.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// RUSAGE_SELF adds up every thread of the process, feeder included, so a difference of two calls
// can exceed the wall time.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Members are destroyed in reverse order, so the card goes before this struct's references to the
// bus and clock. The clock is kept here so that RealTime can set its rate after construction.
struct Player {
    std::shared_ptr<hwsim::FixedClockModel> clock = std::make_shared<hwsim::FixedClockModel>();
    std::shared_ptr<hwsim::PciBus> bus;
    std::unique_ptr<CCardLibrary> card;

    explicit Player(hwsim::TimeMode time) {
        hwsim::BusConfig config;
        config.time = time;
        config.clock = clock;
        bus = std::make_shared<hwsim::PciBus>(config);
        CardSinks sinks;
        sinks.log = [](const std::string& line) { std::fprintf(stderr, "KIVADRIVER: %s", line.c_str()); };
        card = std::make_unique<CCardLibrary>(std::make_shared<CSimDriver>(bus), CardTimings{}, sinks);
        // The || starts the pump only on a card that opened; if either call fails the process
        // exits with 1, so callers need no check.
        if (card->OpenCard() != 0 || card->StartPump(PumpDirection::Play) != 0) {
            std::fprintf(stderr, "cannot open the simulated card\n");
            std::exit(1);
        }
    }
    hwsim::MainBoard& Board() { return *bus->Main(0); }
};

// Built once, on the first call. MemcpyGbits makes that call before it starts its timer, so
// filling the block is in no figure.
const std::vector<uint32_t>& Source() {
    static std::vector<uint32_t> words = [] {
        std::vector<uint32_t> w((1u << 20) / 4);
        // The product is cut to its low 32 bits: i = 2 gives 5308871522 - 4294967296 = 1013904226.
        // The odd multiplier keeps all 262144 words distinct.
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = static_cast<uint32_t>(i * 2654435761u);
        return w;
    }();
    return words;
}

double MemcpyGbits(std::size_t bytes) {
    const auto& src = Source();
    std::vector<uint32_t> dst(src.size());
    auto t0 = Clock::now();
    for (std::size_t done = 0; done < bytes; done += src.size() * 4) {
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        asm volatile("" : : "r"(dst.data()) : "memory");  // keep the copy
    }
    return static_cast<double>(bytes) * 8 / Seconds(Clock::now() - t0) / 1e9;
}

// The time includes draining the FIFO, not just handing the words over. The write loop moves whole
// 1 MiB blocks, so bytes must be a multiple of that for the figure to be exact.
double UnthrottledGbits(std::size_t bytes) {
    Player p(hwsim::TimeMode::Virtual);
    p.Board().SetUnthrottled(true);
    const auto& src = Source();
    auto t0 = Clock::now();
    for (std::size_t done = 0; done < bytes; done += src.size() * 4)
        if (p.card->WriteWords(src.data(), src.size()) != 0) {
            std::fprintf(stderr, "WriteWords failed\n");
            std::exit(1);
        }
    // Everything handed over has left once the FIFO is empty and the played count is complete.
    while (p.Board().GetStats().playedBytes < bytes)
        std::this_thread::yield();
    double s = Seconds(Clock::now() - t0);
    p.card->StopPump(PumpDirection::Play);
    return static_cast<double>(bytes) * 8 / s / 1e9;
}

void RealTime(double seconds, uint64_t rate) {
    Player p(hwsim::TimeMode::Real);
    p.clock->SetRate(rate, 1);
    auto empty = platform::Event::Open("KivaEmptyFIFOEvent");
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        const auto& src = Source();
        while (!stop && p.card->WriteWords(src.data(), src.size()) == 0) {
        }
    });
    // Start-up stays out of the figures: the event is reset and the counters are read only after
    // this wait.
    while (p.Board().GetStats().fifoControl != 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    empty->ResetEvent();
    uint64_t played0 = p.Board().GetStats().playedBytes;
    double cpu0 = CpuSeconds();
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double wall = Seconds(Clock::now() - t0);
    double cpu = CpuSeconds() - cpu0;
    auto st = p.Board().GetStats();
    // Polled before the pump is stopped, so that an empty FIFO during shutdown is not reported as
    // a play-empty event.
    bool emptied = empty->Wait(0);
    // The flag ends the feeder's loop after its current WriteWords call. The join must come before
    // p and stop go out of scope, because the thread uses both by reference.
    stop = true;
    p.card->StopPump(PumpDirection::Play);
    feeder.join();
    // 250 Mbit/s for 10 s, for example, is 312,500,000 bytes between the two readings.
    double achieved = static_cast<double>(st.playedBytes - played0) * 8 / wall;
    std::printf("(b) %.0f Mbit/s real time for %.1f s: played %.3f Mbit/s, play-empty events %s, underruns %llu\n",
                static_cast<double>(rate) / 1e6, wall, achieved / 1e6, emptied ? "YES" : "none",
                static_cast<unsigned long long>(st.playUnderruns));
    std::printf("    CPU %.3f s in %.3f s = %.1f %% of one core (whole process, simulated board included; goal < 15 %%)\n",
                cpu, wall, 100 * cpu / wall);
    std::printf("    measured rate reported by the card library: %.3f Mbit/s\n",
                static_cast<double>(p.card->MeasuredRate()) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    double seconds = argc > 2 ? std::strtod(argv[2], nullptr) : 10.0;
    // Whole MiB match the size of the source block, so both loops in (a) move exactly this many
    // bytes: 1024 gives 1,073,741,824.
    std::size_t bytes = mib << 20;

    double copy = MemcpyGbits(bytes);
    double path = UnthrottledGbits(bytes);
    std::printf("(a) %zu MiB unthrottled into the null port: %.2f Gbit/s; memcpy of the same bytes: %.2f Gbit/s; "
                "ratio %.3f (goal: at least 2 Gbit/s)\n",
                mib, path, copy, path / copy);
    RealTime(seconds, 250'000'000);
    return 0;
}
