// The DMA pumps end to end: card library -> pump thread -> simulated bridge DMA -> board FIFO -> port.

#include "orbitrax/engine/CDmaPump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include "SimCardFixture.h"
#include "orbitrax/engine/CCardClockBus.h"
#include "orbitrax/engine/CClockProgrammer.h"

using namespace orbitrax;
using cardtest::SimCard;
using cardtest::WaitUntil;

namespace {

constexpr std::size_t kFifo = kiva::kFifoSize;
constexpr std::size_t kPrefill = kFifo / 5 * 4;

void UsePipes(SimCard& s, const std::string& play, const std::string& record) {
    std::unique_ptr<hwsim::StreamPort> port;
    std::string error;
    ASSERT_EQ(hwsim::OpenStreamPort("pipe:" + play, hwsim::PortDirection::Output, port, error), 0);
    s.Board().SetPlayPort(std::move(port));
    ASSERT_EQ(hwsim::OpenStreamPort("pipe:" + record, hwsim::PortDirection::Input, port, error), 0);
    s.Board().SetRecordPort(std::move(port));
}

// Advances board time in steps, letting the pump refill the play FIFO after each one.
void PlayFor(SimCard& s, uint64_t ns, uint64_t step, const std::function<bool()>& refilled) {
    for (uint64_t t = 0; t < ns; t += step) {
        s.Board().Advance(std::min(step, ns - t));
        ASSERT_TRUE(WaitUntil(refilled)) << "pump did not refill at " << t / 1000000 << " ms";
    }
}

// Starts the play pump, keeps it fed, plays `seconds` of board time with the FIFO kept nearly full, and
// returns the board's counters from the end of that time (before the pump stops).
hwsim::MainBoard::Stats PlaySecondsAtTheProgrammedRate(SimCard& s, uint64_t seconds, uint64_t step) {
    hwsim::MainBoard::Stats st;
    EXPECT_EQ(s.card->StartPump(PumpDirection::Play), 0);
    std::atomic<bool> stop{false};
    auto feeder = std::async(std::launch::async, [&] {
        const auto block = cardtest::Pattern(16384);
        while (!stop && s.card->WriteWords(block.data(), block.size()) == 0) {
        }
    });
    if (WaitUntil([&] { return s.Board().GetStats().fifoControl == 3; })) {
        PlayFor(s, seconds * 1'000'000'000, step,
                [&] { return s.Board().GetStats().playLevel >= kFifo - 2 * kiva::kBlockBytes; });
        st = s.Board().GetStats();
    } else {
        ADD_FAILURE() << "the play FIFO never ran";
    }
    stop = true;
    EXPECT_EQ(s.card->StopPump(PumpDirection::Play), 0);
    feeder.get();
    return st;
}

}  // namespace

TEST(DmaPump, PlayedWordsLeaveThePortInOrderOnlyAfterThePrefill) {
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    UsePipes(s, "play-order", "unused-order");
    auto out = hwsim::Pipe::Get("play-order");
    s.clock->SetRate(100'000'000, 1);
    ASSERT_EQ(s.card->StartPump(PumpDirection::Play), 0);
    EXPECT_EQ(s.card->StartPump(PumpDirection::Play), -4);
    EXPECT_EQ(s.Board().GetStats().interruptEnable, kiva::kIntPlayEmpty | kiva::kIntRateTick);

    const auto words = cardtest::Pattern(3u << 20);  // 12 MiB: whole blocks
    const std::size_t below = 6u << 20;               // under the 80 % mark
    // Odd-sized pieces, so that blocks are made of several calls.
    std::size_t fed = 0;
    auto feed = [&](std::size_t upToBytes) {
        while (fed * 4 < upToBytes) {
            std::size_t n = std::min<std::size_t>(1000, upToBytes / 4 - fed);
            ASSERT_EQ(s.card->WriteWords(words.data() + fed, n), 0);
            fed += n;
        }
    };
    feed(below);
    ASSERT_TRUE(WaitUntil([&] { return s.Board().GetStats().playLevel == below; }));
    s.Board().Advance(1'000'000'000);
    EXPECT_EQ(s.Board().GetStats().playedBytes, 0u);
    EXPECT_EQ(s.Board().GetStats().fifoControl, 1u);  // armed, not running

    auto feeder = std::async(std::launch::async, [&] { feed(words.size() * 4); });
    const std::size_t total = words.size() * 4;
    PlayFor(s, 2'000'000'000, 10'000'000, [&] {
        auto st = s.Board().GetStats();
        return st.playLevel >= kFifo - 2 * kiva::kBlockBytes || st.playLevel + st.playedBytes == total;
    });
    feeder.get();
    auto st = s.Board().GetStats();
    EXPECT_EQ(st.playedBytes, total);
    EXPECT_EQ(st.playOverflowBytes, 0u);
    EXPECT_EQ(st.dmaErrors, 0u);
    std::vector<uint8_t> got = out->TakeAll();
    ASSERT_EQ(got.size(), total);
    EXPECT_EQ(std::memcmp(got.data(), words.data(), total), 0);

    // The stream ran dry at the end: the board says so once through the play-empty event.
    EXPECT_EQ(st.playUnderruns, 1u);
    EXPECT_TRUE(platform::Event::Open("KivaEmptyFIFOEvent")->Wait(2000));
    EXPECT_EQ(s.card->StopPump(PumpDirection::Play), 0);
    EXPECT_EQ(s.Board().GetStats().interruptEnable, 0u);
    EXPECT_EQ(s.bus->LockedDmaBuffers(), 0u);
}

TEST(DmaPump, APlayBufferIsReusedOnlyAfterItsTransferIsDone) {
    // The bridge reads a block from host memory while the transfer runs, not when it is set up: a buffer
    // handed back to the writer before its transfer is done would go out with the next block's words.
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    UsePipes(s, "play-late-dma", "unused-late-dma");
    auto out = hwsim::Pipe::Get("play-late-dma");
    s.Board().SetPlayDmaCompletionReads(3);
    s.clock->SetRate(100'000'000, 1);
    ASSERT_EQ(s.card->StartPump(PumpDirection::Play), 0);
    const auto words = cardtest::Pattern(7u << 18);  // 7 MiB: past the prefill, within the FIFO
    const std::size_t total = words.size() * 4;
    ASSERT_EQ(s.card->WriteWords(words.data(), words.size()), 0);
    ASSERT_TRUE(WaitUntil([&] {
        auto st = s.Board().GetStats();
        return st.playLevel + st.playedBytes == total || st.dmaErrors > 0;
    }, 30.0));  // some 3600 polls: slow on a loaded machine
    s.Board().Advance(1'000'000'000);  // 12.5 MB of output time
    auto st = s.Board().GetStats();
    EXPECT_EQ(st.dmaErrors, 0u);
    std::vector<uint8_t> got = out->TakeAll();
    ASSERT_EQ(got.size(), total);
    EXPECT_EQ(std::memcmp(got.data(), words.data(), total), 0);
    EXPECT_EQ(s.card->StopPump(PumpDirection::Play), 0);
}

TEST(DmaPump, BytesLeavingInAMinuteOfBoardTimeMatchTheProgrammedRate) {
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    const uint64_t num = 27'000'000ull * 5, den = 7;  // 19.285714... Mbit/s, not a whole number
    s.clock->SetRate(num, den);
    const uint64_t seconds = 60;
    const auto st = PlaySecondsAtTheProgrammedRate(s, seconds, 500'000'000);

    const uint64_t expect = num * seconds / den / 8;
    EXPECT_LE(st.playedBytes > expect ? st.playedBytes - expect : expect - st.playedBytes, kiva::kBlockBytes);
    EXPECT_EQ(st.playUnderruns, 0u);
    const double rate = static_cast<double>(num) / den;
    EXPECT_NEAR(static_cast<double>(s.card->MeasuredRate()), rate, 16.0);
}

TEST(DmaPump, BytesLeavingMatchARateProgrammedThroughTheSynthesisers) {
    hwsim::BusConfig config;
    config.clock = std::make_shared<hwsim::SynthClockModel>();
    SimCard s(config);
    ASSERT_EQ(s.card->OpenCard(), 0);
    CCardClockBus clockBus(*s.card);
    CClockProgrammer clock(clockBus);
    ASSERT_EQ(clock.ProgramReferenceClock(ClockSource::Internal, {1, 1}, false), kClockOk);
    RateRatio made;
    ASSERT_EQ(ProgramPlayRateMbps(clock, 38.785316, made), kClockOk);
    const uint64_t seconds = 20;
    const uint64_t played = PlaySecondsAtTheProgrammedRate(s, seconds, 100'000'000).playedBytes;

    // What the software believes it programmed, 27 MHz x n / m, is what leaves the board.
    const uint64_t expect = 27'000'000ull * made.num * seconds / made.den / 8;
    EXPECT_LE(played > expect ? played - expect : expect - played, kiva::kBlockBytes);
}

TEST(DmaPump, RecordedBytesComeOutInOrderWhateverTheReadSizes) {
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    UsePipes(s, "unused-rec", "record-order");
    const auto words = cardtest::Pattern(512 * 1024, 0x12345678);  // 2 MiB
    hwsim::Pipe::Get("record-order")->Push(reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4);
    ASSERT_EQ(s.card->StartPump(PumpDirection::Record), 0);
    ASSERT_TRUE(WaitUntil([&] { return s.Board().GetStats().fifoControl == 5; }));
    s.Board().Advance(10'000'000);

    // The pump takes a block only while two are in the FIFO, so the last one stays behind.
    const std::size_t readable = words.size() * 4 - kiva::kBlockBytes;
    std::vector<uint8_t> got(readable);
    std::size_t at = 0;
    uint32_t first[kiva::kBlockWords];
    ASSERT_EQ(s.card->ReadBlock(first), static_cast<int>(kiva::kBlockBytes));
    std::memcpy(got.data(), first, kiva::kBlockBytes);
    at = kiva::kBlockBytes;
    for (std::size_t piece : {std::size_t{1000}, std::size_t{12}, std::size_t{7}, std::size_t{5000}}) {
        while (at + piece <= readable / 2) {
            ASSERT_EQ(s.card->ReadBytes(got.data() + at, piece), static_cast<long>(piece));
            at += piece;
        }
    }
    std::size_t wordsLeft = (readable - at) / 4;
    ASSERT_EQ(s.card->ReadWords(reinterpret_cast<uint32_t*>(got.data() + at), wordsLeft), static_cast<long>(wordsLeft));
    at += wordsLeft * 4;
    ASSERT_EQ(at, readable);
    EXPECT_EQ(std::memcmp(got.data(), words.data(), readable), 0);
    EXPECT_EQ(s.card->StopPump(PumpDirection::Record), 0);
}

TEST(DmaPump, MeasuredRateFollowsTheIncomingStreamAcrossCounterWraps) {
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    UsePipes(s, "unused-rate", "record-rate");
    auto in = hwsim::Pipe::Get("record-rate");
    std::vector<uint8_t> chunk(1 << 20, 0x47);
    for (int i = 0; i < 40; ++i)  // 40 MiB: the 24-bit counter wraps twice in three seconds
        in->Push(chunk.data(), chunk.size());
    s.Board().SetInputRate(100'000'000);
    ASSERT_EQ(s.card->StartPump(PumpDirection::Record), 0);
    ASSERT_TRUE(WaitUntil([&] { return s.Board().GetStats().fifoControl == 5; }));

    std::atomic<bool> stop{false};
    auto reader = std::async(std::launch::async, [&] {
        uint32_t block[kiva::kBlockWords];
        while (!stop && s.card->ReadBlock(block) > 0) {
        }
    });
    for (int step = 0; step < 300; ++step) {
        s.Board().Advance(10'000'000);
        ASSERT_TRUE(WaitUntil([&] { return s.Board().GetStats().recordLevel < 4 * kiva::kBlockBytes; }));
    }
    EXPECT_EQ(s.card->MeasuredRate(), 100'000'000u);
    EXPECT_EQ(s.Board().GetStats().recordOverflows, 0u);
    stop = true;
    EXPECT_EQ(s.card->StopPump(PumpDirection::Record), 0);
    reader.get();
}

TEST(DmaPump, ReadsWithoutInputPulseNoSignalAndEndWhenTheRecordStops) {
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    auto noSignal = platform::Event::Open("KivaNoSignalEvent");
    ASSERT_EQ(s.card->StartPump(PumpDirection::Record), 0);
    auto reader = std::async(std::launch::async, [&] {
        uint32_t block[kiva::kBlockWords];
        return s.card->ReadBlock(block);
    });
    // Ten 20 ms time-outs in a row make a pulse; a waiter is there to see it.
    EXPECT_TRUE(noSignal->Wait(3000));
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(s.card->StopPump(PumpDirection::Record), 0);
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
}

TEST(DmaPump, StopReleasesAWriterBlockedOnAFullFifo) {
    // Polling the full FIFO, or pausing between looks for longer than the stop may take: the stop ends
    // the pause.
    for (int fullFifoWaitMs : {0, 60'000}) {
        SCOPED_TRACE(fullFifoWaitMs);
        CardTimings timings = SimCard::ShortTimings();
        timings.fullFifoWaitMs = fullFifoWaitMs;
        SimCard s({}, timings);
        ASSERT_EQ(s.card->OpenCard(), 0);
        ASSERT_EQ(s.card->StartPump(PumpDirection::Play), 0);  // no rate programmed: nothing drains
        auto writer = std::async(std::launch::async, [&] {
            const auto block = cardtest::Pattern(1 << 20);
            int rc = 0;
            for (int i = 0; i < 4 && rc == 0; ++i)  // 16 MiB into an 8 MiB FIFO
                rc = s.card->WriteWords(block.data(), block.size());
            return rc;
        });
        // Full as far as the pump goes: one block short, as the level register cannot show the last bytes.
        EXPECT_TRUE(WaitUntil([&] { return s.Board().GetStats().playLevel == kFifo - kiva::kBlockBytes; }));
        EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        const auto stopAt = std::chrono::steady_clock::now();
        EXPECT_EQ(s.card->StopPump(PumpDirection::Play), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(5));
        ASSERT_EQ(writer.wait_for(std::chrono::seconds(3)), std::future_status::ready);
        EXPECT_EQ(writer.get(), -1);
        EXPECT_EQ(s.Board().GetStats().playOverflowBytes, 0u);
    }
}

TEST(DmaPump, PauseHoldsTheOutputAndTheWriterUntilResumed) {
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    s.clock->SetRate(50'000'000, 1);
    ASSERT_EQ(s.card->StartPump(PumpDirection::Play), 0);
    const auto words = cardtest::Pattern(kPrefill / 4 + 4096);
    ASSERT_EQ(s.card->WriteWords(words.data(), words.size()), 0);
    ASSERT_TRUE(WaitUntil([&] { return s.Board().GetStats().fifoControl == 3; }));
    s.Board().Advance(100'000'000);
    uint64_t before = s.Board().GetStats().playedBytes;
    EXPECT_GT(before, 0u);

    s.card->SetPause(true);
    EXPECT_TRUE(s.Board().GetStats().mode & (1u << 11));
    s.Board().Advance(500'000'000);
    EXPECT_EQ(s.Board().GetStats().playedBytes, before);
    auto writer = std::async(std::launch::async, [&] { return s.card->WriteWords(words.data(), 1024); });
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout);

    s.card->SetPause(false);
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_EQ(writer.get(), 0);
    s.Board().Advance(100'000'000);
    EXPECT_GT(s.Board().GetStats().playedBytes, before);
    EXPECT_EQ(s.card->StopPump(PumpDirection::Play), 0);
}

TEST(DmaPump, AHungPumpStopReturnsAfterItsTimeOutWithAnErrorBeep) {
    SimCard s;
    ASSERT_EQ(s.card->OpenCard(), 0);
    ASSERT_EQ(s.card->StartPump(PumpDirection::Play), 0);
    s.Board().SetBusHang(true, kiva::kBridgeSpace);  // the first DMA set-up never returns
    const auto block = cardtest::Pattern(kiva::kBlockWords);
    ASSERT_EQ(s.card->WriteWords(block.data(), block.size()), 0);
    ASSERT_TRUE(WaitUntil([&] { return s.Board().GetStats().blockedAccesses > 0; }));

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(s.card->StopPump(PumpDirection::Play), -1);
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(s.beeps.load(), 1);
    EXPECT_TRUE(s.Logged("The play DMA pump did not stop\n"));
    EXPECT_EQ(s.card->StartPump(PumpDirection::Play), -4);  // the old thread is still there
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(s.card->StopPump(PumpDirection::Play), -1);  // not waited for twice
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
    EXPECT_EQ(s.beeps.load(), 1);

    s.Board().SetBusHang(false);
    int rc = -4;
    EXPECT_TRUE(WaitUntil([&] { return (rc = s.card->StartPump(PumpDirection::Play)) != -4; }));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(s.card->StopPump(PumpDirection::Play), 0);
}

TEST(DmaPump, BuffersThatCannotBeLockedFailTheStart) {
    hwsim::BusConfig config;
    config.fault = hwsim::DriverFault::DmaLockFails;
    SimCard s(config);
    ASSERT_EQ(s.card->OpenCard(), 0);
    EXPECT_EQ(s.card->StartPump(PumpDirection::Record), -1);
    EXPECT_TRUE(s.Logged("DMA buffers cannot be locked\n"));
    EXPECT_FALSE(s.card->PumpRunning(PumpDirection::Record));
    EXPECT_EQ(s.bus->LockedDmaBuffers(), 0u);
}
