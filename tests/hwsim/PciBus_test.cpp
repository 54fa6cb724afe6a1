#include "hwsim/PciBus.h"

#include <gtest/gtest.h>

TEST(PciBus, ScanShowsTheFittedBoardsAndDmaLocksResolve) {
    hwsim::BusConfig config;
    config.mainBoards = 2;
    config.optionBoard = 6;
    config.time = hwsim::TimeMode::Virtual;
    hwsim::PciBus bus(config);
    std::vector<hwsim::BusFunction> found;
    ASSERT_EQ(bus.Scan(found), hwsim::BusStatus::Ok);
    int mains = 0, options = 0;
    for (auto& f : found) {
        mains += f.vendor == 0x1556 && f.device == 0x5555;
        options += f.vendor == 0x1556 && f.device == 0x555B;
    }
    EXPECT_EQ(mains, 2);
    EXPECT_EQ(options, 1);

    std::vector<uint8_t> buffer(8192);
    uint64_t address = 0;
    ASSERT_EQ(bus.LockDma(buffer.data(), buffer.size(), address), hwsim::BusStatus::Ok);
    EXPECT_EQ(bus.LockedDmaBuffers(), 1u);
    bus.UnlockDma(address);
    EXPECT_EQ(bus.LockedDmaBuffers(), 0u);
}
