#pragma once
// A card library over a simulated bus in virtual time, with short time-outs, captured log lines and
// counted error beeps.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hwsim/PciBus.h"
#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/engine/CSimDriver.h"

namespace cardtest {

// The board's clock is `clock` (a fixed rate the test sets) unless the configuration brings its own.
struct SimCard {
    std::shared_ptr<hwsim::FixedClockModel> clock = std::make_shared<hwsim::FixedClockModel>();
    std::shared_ptr<hwsim::PciBus> bus;
    std::unique_ptr<orbitrax::CCardLibrary> card;
    std::mutex logLock;
    std::vector<std::string> log;
    std::atomic<int> beeps{0};

    explicit SimCard(hwsim::BusConfig config = {}, orbitrax::CardTimings timings = ShortTimings(),
                     std::function<std::shared_ptr<platform::Event>(const std::string&)> createEvent = {}) {
        config.time = hwsim::TimeMode::Virtual;
        if (!config.clock)
            config.clock = clock;
        bus = std::make_shared<hwsim::PciBus>(config);
        orbitrax::CardSinks sinks;
        sinks.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> g(logLock);
            log.push_back(line);
        };
        sinks.errorBeep = [this] { ++beeps; };
        sinks.createEvent = std::move(createEvent);
        card = std::make_unique<orbitrax::CCardLibrary>(std::make_shared<orbitrax::CSimDriver>(bus), timings, sinks);
    }
    ~SimCard() {
        if (bus->Main(0))
            bus->Main(0)->SetBusHang(false);
        card.reset();
    }

    static orbitrax::CardTimings ShortTimings() {
        orbitrax::CardTimings t;
        t.readTimeoutMs = 20;
        t.stopTimeoutMs = 300;
        t.pumpStartTimeoutMs = 2000;
        t.pollMicroseconds = 50;
        t.fullFifoWaitMs = 0;  // the tests advance board time faster than a real board drains
        return t;
    }

    hwsim::MainBoard& Board() { return *bus->Main(0); }
    bool Logged(const std::string& line) {
        std::lock_guard<std::mutex> g(logLock);
        for (const auto& l : log)
            if (l == line)
                return true;
        return false;
    }
};

// Polls `done` for up to `seconds` of real time.
inline bool WaitUntil(const std::function<bool()>& done, double seconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// A reproducible byte pattern that shows reordering and loss: word i holds i mixed with a seed.
inline std::vector<uint32_t> Pattern(std::size_t words, uint32_t seed = 0x9E3779B9u) {
    std::vector<uint32_t> v(words);
    for (std::size_t i = 0; i < words; ++i)
        v[i] = static_cast<uint32_t>(i) * 2654435761u ^ seed;
    return v;
}

}  // namespace cardtest
