#pragma once
// The modulator card on the simulated bus, with FPGA files of the tests' own making in a folder of its
// own and the card's delays shortened.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hwsim/PciBus.h"
#include "hwsim/options/ModulatorBoard.h"
#include "orbitrax/engine/CSimDriver.h"
#include "orbitrax/options/ModulatorCard.h"

namespace modtest {

// A configuration file as the card takes it: a text header, four 0xFF bytes, the sync word, data.
inline std::vector<uint8_t> BitFile(std::size_t headerBytes = 40, bool syncWord = true, std::size_t data = 64) {
    std::vector<uint8_t> f;
    for (std::size_t i = 0; i < headerBytes; ++i) f.push_back(static_cast<uint8_t>('a' + i % 26));
    f.insert(f.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    if (syncWord) f.insert(f.end(), {0xAA, 0x99, 0x55, 0x66});
    for (std::size_t i = 0; i < data; ++i) f.push_back(static_cast<uint8_t>(i * 7 + 1));
    return f;
}

inline orbitrax::ModulatorTimings FastTimings() {
    orbitrax::ModulatorTimings t;
    t.pulseReads = 1;
    t.doneWaitReads = 1;
    t.donePolls = 3;
    t.lockWaitReads = 1;
    t.lockPolls = 3;
    t.nvramLowReads = 1;
    t.nvramHighReads = 1;
    t.nvramPolls = 20;
    return t;
}

struct SimModulator {
    explicit SimModulator(int optionBoard = 6) : fitted(orbitrax::OptionBoardFromNumber(optionBoard)) {
        static int serial = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("modcard-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(folder);
        WriteFile("U600.bit", BitFile());
        WriteFile("U700.bit", BitFile(60));
        hwsim::BusConfig config;
        config.optionBoard = optionBoard;
        config.time = hwsim::TimeMode::Virtual;
        bus = std::make_shared<hwsim::PciBus>(config);
        driver = std::make_shared<orbitrax::CSimDriver>(bus);
        card = MakeCard();
    }
    ~SimModulator() {
        card.reset();
        std::filesystem::remove_all(folder);
    }
    // Another card object over the same board: the program started again.
    std::unique_ptr<orbitrax::ModulatorCard> MakeCard() {
        auto c = std::make_unique<orbitrax::ModulatorCard>(driver, fitted, FastTimings());
        c->SetConfigFolder(folder.string());
        return c;
    }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<std::streamsize>(bytes.size()));
    }
    hwsim::ModulatorBoard& Board() { return *static_cast<hwsim::ModulatorBoard*>(bus->Option()); }

    orbitrax::OptionBoard fitted;  // what the start-up found
    std::filesystem::path folder;
    std::shared_ptr<hwsim::PciBus> bus;
    std::shared_ptr<orbitrax::CSimDriver> driver;
    std::unique_ptr<orbitrax::ModulatorCard> card;
};

// Mode 3, guard 1/8, layer A 1 segment QPSK 2/3, layer B 12 segments 64QAM 3/4; next the same.
inline orbitrax::analysis::IsdbtInfo BroadcastInfo() {
    orbitrax::analysis::IsdbtInfo info;
    info.current.mode = 3;
    info.current.guardInterval = 2;
    info.current.partialReception = 1;
    info.current.layers[0] = {.modulation = 1, .codingRate = 1, .interleaving = 2, .segments = 1};
    info.current.layers[1] = {.modulation = 3, .codingRate = 2, .interleaving = 2, .segments = 12};
    info.current.layers[2] = {.modulation = 7, .codingRate = 7, .interleaving = 7, .segments = 15};
    info.next = info.current;
    return info;
}

}  // namespace modtest
