#pragma once
// The 1394 card on the simulated bus (virtual time), with its default devices: the instrument is node 0,
// then the deck (catalogue position 1), the hub with a minimal ROM (2) and the tuner, which is the
// isochronous resource manager (3). The card's cycle waits are instant.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "hwsim/PciBus.h"
#include "hwsim/options/Ieee1394Board.h"
#include "orbitrax/engine/CSimDriver.h"
#include "orbitrax/options/LinkCard.h"
#include "platform/Event.h"

namespace linktest {

constexpr uint32_t kVendorId = 0x56454C;
constexpr int kDeck = 1, kHub = 2, kTuner = 3;  // catalogue positions (and physical ids)

inline orbitrax::LinkTimings FastTimings() {
    orbitrax::LinkTimings t;
    t.busyPolls = 16;
    t.receiveWaitCycles = 200;
    t.probeTries = 3;
    t.probeGapCycles = 1;
    t.waitCycle = [] { std::this_thread::yield(); };
    return t;
}

// Polls until `done` holds, for at most two seconds of wall time (the card's interrupt thread works
// beside the test).
inline bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

struct SimLink {
    explicit SimLink(int optionBoard = 5) {
        hwsim::BusConfig config;
        config.optionBoard = optionBoard;
        config.time = hwsim::TimeMode::Virtual;
        config.optionHardwareVersion = 2;
        config.optionCodeVersion = 0x31;
        bus = std::make_shared<hwsim::PciBus>(config);
        card = std::make_unique<orbitrax::LinkCard>(std::make_shared<orbitrax::CSimDriver>(bus),
                                                    orbitrax::OptionBoardFromNumber(optionBoard), kVendorId,
                                                    FastTimings());
    }
    hwsim::Ieee1394Board& Board() { return *static_cast<hwsim::Ieee1394Board*>(bus->Option()); }
    hwsim::Ieee1394Device& Device(int position) {
        return *Board().Device(static_cast<std::size_t>(position - 1));
    }

    // Open, and wait for the bus reset that the open causes to be handled.
    bool OpenReady() {
        if (card->Open() != 0) return false;
        return WaitReset();
    }
    bool WaitReset() {
        auto reset = platform::Event::Open("Opt5Reset");
        return reset && reset->Wait(2000);
    }
    bool OpenInMode(int mode) {
        if (!OpenReady()) return false;
        if (card->Mode() == mode) return true;
        return card->SetMode(mode) == 0 && WaitReset();
    }

    std::shared_ptr<hwsim::PciBus> bus;
    std::unique_ptr<orbitrax::LinkCard> card;
};

}  // namespace linktest
