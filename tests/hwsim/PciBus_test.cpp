/*
 * Scans a simulated bus configured with two main boards and one option board, then locks and
 * unlocks host buffers for DMA. Each lock hands back a bus address, which is the handle the unlock
 * takes, and the bus counts the locks still held.
 */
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
        // Each comparison adds 0 or 1, so other functions found on the bus do not disturb the two
        // counts.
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

TEST(PciBus, DmaAddressesStayBelowFourGiBAcrossManyLocks) {
    // The bridge's address registers are 32 bits: a long-running program locks pump buffers at every
    // start, and each must still be reachable, never on top of one that is still locked.
    hwsim::BusConfig config;
    config.time = hwsim::TimeMode::Virtual;
    hwsim::PciBus bus(config);
    std::vector<uint8_t> kept(4096), cycled(4096);
    uint64_t keptAt = 0;
    ASSERT_EQ(bus.LockDma(kept.data(), kept.size(), keptAt), hwsim::BusStatus::Ok);
    // Addresses must be reused: at 64 KiB per lock, for example, an ever-rising address would
    // reach 2^32 after 65536 rounds.
    for (int i = 0; i < 70000; ++i) {
        uint64_t at = 0;
        ASSERT_EQ(bus.LockDma(cycled.data(), cycled.size(), at), hwsim::BusStatus::Ok) << i;
        // The sum is the end of the buffer, one past its last byte, so exactly 2^32 is still
        // allowed.
        ASSERT_LE(at + cycled.size(), uint64_t{1} << 32) << i;
        ASSERT_TRUE(at + cycled.size() <= keptAt || at >= keptAt + kept.size()) << i;
        bus.UnlockDma(at);
    }
    EXPECT_EQ(bus.LockedDmaBuffers(), 1u);
}
