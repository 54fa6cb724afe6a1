#include "orbitrax/engine/CCardClockBus.h"

#include <gtest/gtest.h>

#include <memory>

#include "hwsim/ClockModel.h"
#include "hwsim/PciBus.h"
#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/engine/CClockProgrammer.h"
#include "orbitrax/engine/CSimDriver.h"

namespace {

// The clock programmed through the card library into the simulated main board: the board's own clock
// model then drains its FIFO at exactly the ratio that the programming reported.
TEST(CardClockBus, ProgramsTheSimulatedBoard) {
    auto model = std::make_shared<hwsim::SynthClockModel>();
    hwsim::BusConfig config;
    config.time = hwsim::TimeMode::Virtual;
    config.clock = model;
    auto bus = std::make_shared<hwsim::PciBus>(config);
    orbitrax::CCardLibrary card(std::make_shared<orbitrax::CSimDriver>(bus));
    ASSERT_GE(card.OpenCard(), 0);

    orbitrax::CCardClockBus clockBus(card);
    orbitrax::CClockProgrammer clock(clockBus);
    ASSERT_EQ(clock.ProgramReferenceClock(orbitrax::ClockSource::Internal, {1, 1}, false), orbitrax::kClockOk);
    orbitrax::RateRatio stored;
    ASSERT_EQ(orbitrax::ProgramPlayRateMbps(clock, 19.392658, stored), orbitrax::kClockOk);
    EXPECT_EQ(stored, (orbitrax::RateRatio{4637, 6456}));

    uint64_t num = 0, den = 0;
    ASSERT_TRUE(model->OutputBitRate(num, den));
    EXPECT_EQ((unsigned __int128)num * stored.den, (unsigned __int128)27000000 * stored.num * den);
    card.CloseCard();
}

}  // namespace
