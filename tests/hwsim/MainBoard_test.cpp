#include "hwsim/MainBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hwsim/DatagramPort.h"

using hwsim::MainBoard;

namespace {

constexpr uint32_t kLock = 0x1000;  // bus address of the test's one host block

// A board in virtual time whose DMA reaches one 4096-byte host block.
struct Rig {
    std::shared_ptr<hwsim::FixedClockModel> clock = std::make_shared<hwsim::FixedClockModel>();
    MainBoard board{clock, (0x31u << 16) | 5};
    std::vector<uint8_t> host = std::vector<uint8_t>(4096);
    Rig() {
        board.SetHostMemory([this](uint64_t a, std::size_t n) -> uint8_t* {
            return a == kLock && n <= host.size() ? host.data() : nullptr;
        });
    }
    uint32_t R(uint32_t off, int space = 0) { return board.Read32(space, off); }
    void W(uint32_t off, uint32_t v, int space = 0) { board.Write32(space, off, v); }
    void PlayBlock() {
        W(80, kLock, 1);
        W(84, (4096u << 6) | 0xCB, 1);
    }
    void RecordBlock() {
        W(72, kLock, 1);
        W(76, 0x4007B, 1);
    }
};

uint32_t GrayToBinary(uint32_t g) {
    for (uint32_t s = 1; s < 32; s <<= 1)
        g ^= g >> s;
    return g;
}

}  // namespace

TEST(MainBoard, LevelRegistersCountUnitsOf128BytesWithFullAndReadyBits) {
    Rig r;
    EXPECT_EQ(r.R(60), 0u);
    r.W(36, 1);  // arm
    EXPECT_EQ(r.R(60), 0x80000000u);
    EXPECT_EQ(r.R(84, 1) & 2, 2u);  // idle bridge reports done
    r.PlayBlock();
    EXPECT_EQ(r.R(60), 0x80000000u | 32);
    EXPECT_EQ(r.R(84, 1), ((4096u << 6) | 0xCB) | 2);
    for (int i = 1; i < 2048; ++i)
        r.PlayBlock();
    EXPECT_EQ(r.R(60), 0x80010000u);  // 8 MiB: bit 16 alone
    r.PlayBlock();                     // one too many is lost, not wrapped
    EXPECT_EQ(r.board.GetStats().playOverflowBytes, 4096u);
    r.W(36, 0);  // idle empties and un-readies
    EXPECT_EQ(r.R(60), 0u);
}

TEST(MainBoard, DmaToMemoryThatIsNotLockedIsRefused) {
    Rig r;
    r.W(36, 1);
    r.W(80, kLock + 0x10000, 1);
    r.W(84, (4096u << 6) | 0xCB, 1);
    EXPECT_EQ(r.board.GetStats().dmaErrors, 1u);
    EXPECT_EQ(r.board.GetStats().playLevel, 0u);
}

TEST(MainBoard, PlayDrainsAtTheExactRateOnlyWhileRunningAndUnpaused) {
    Rig r;
    r.clock->SetRate(27'000'000ull * 4, 9);  // 12 Mbit/s as a fraction
    r.W(36, 1);
    r.W(32, 1);
    for (int i = 0; i < 2000; ++i)
        r.PlayBlock();
    r.board.Advance(1'000'000'000);
    EXPECT_EQ(r.board.GetStats().playedBytes, 0u);  // armed, not running
    r.W(36, 3);
    for (int i = 0; i < 1000; ++i)
        r.board.Advance(3'000'001);  // steps that do not divide into bytes
    const uint64_t ns = 1000ull * 3'000'001;
    EXPECT_EQ(r.board.GetStats().playedBytes, 27'000'000ull * 4 * ns / 9 / 8'000'000'000ull);
    uint64_t before = r.board.GetStats().playedBytes;
    r.W(40, 1u << 11);  // pause
    r.board.Advance(500'000'000);
    EXPECT_EQ(r.board.GetStats().playedBytes, before);
    // The byte counter of the status register counts the played bytes, Gray-coded.
    EXPECT_EQ(GrayToBinary(r.R(52) >> 8), before & 0xFFFFFF);
}

TEST(MainBoard, RunningDryRaisesPlayEmptyOnceUntilDataComesBack) {
    Rig r;
    r.clock->SetRate(8'000'000, 1);
    r.W(36, 1);
    r.W(36, 3);
    r.PlayBlock();
    r.board.Advance(10'000'000);  // 10 ms at 1 MB/s: 10000 bytes wanted, 4096 there
    EXPECT_EQ(r.R(52) & 1, 1u);
    r.W(64, 1);  // acknowledge
    r.board.Advance(10'000'000);
    EXPECT_EQ(r.R(52) & 1, 0u);
    r.PlayBlock();
    r.board.Advance(10'000'000);
    EXPECT_EQ(r.R(52) & 1, 1u);
    EXPECT_EQ(r.board.GetStats().playUnderruns, 2u);
}

TEST(MainBoard, RecordTakesInputAtItsRateAndFlagsAFullFifo) {
    Rig r;
    auto pipe = hwsim::Pipe::Get("mainboard-record");
    std::vector<uint8_t> in(10u << 20);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(i * 7);
    pipe->Push(in.data(), in.size());
    std::unique_ptr<hwsim::StreamPort> port;
    std::string error;
    ASSERT_EQ(hwsim::OpenStreamPort("pipe:mainboard-record", hwsim::PortDirection::Input, port, error), 0);
    r.board.SetRecordPort(std::move(port));
    r.board.SetInputRate(16'000'000);
    r.W(36, 0);
    r.W(36, 1);
    r.W(32, 2);
    r.W(36, 5);
    r.board.Advance(250'000'000);
    EXPECT_EQ(r.board.GetStats().recordLevel, 500'000u);
    EXPECT_EQ(r.R(56), 0x80000000u | (500'000u / 128));
    r.RecordBlock();
    EXPECT_EQ(std::memcmp(r.host.data(), in.data(), 4096), 0);
    EXPECT_EQ(r.R(76, 1), 0x4007Bu | 2);

    r.board.Advance(5'000'000'000);  // 10 MB more than the FIFO holds
    EXPECT_EQ(r.R(56) & 0x1FFFF, 0x10000u);
    EXPECT_EQ(r.R(52) & 2, 2u);
    EXPECT_EQ(r.board.GetStats().recordOverflows, 1u);
}

// A file can wait: the board takes what its FIFO has room for, at the file's own rate when the port names
// one, and a full FIFO loses nothing and is no overflow; the capture behind it gets every byte in order.
TEST(MainBoard, ARecordFileGivesWhatTheFifoHasRoomForAndNeverOverflows) {
    const std::string path = ::testing::TempDir() + "mainboard-record-file.bin";
    std::vector<uint8_t> in(10u << 20);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 13 + (i >> 12));
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(in.data(), 1, in.size(), f), in.size());
        std::fclose(f);
    }
    for (const std::string& spec : {"file:" + path, "file:" + path + "?rate=16"}) {
        SCOPED_TRACE(spec);
        Rig r;
        std::unique_ptr<hwsim::StreamPort> port;
        std::string error;
        ASSERT_EQ(hwsim::OpenStreamPort(spec, hwsim::PortDirection::Input, port, error), 0) << error;
        r.board.SetRecordPort(std::move(port));
        r.W(36, 0);
        r.W(36, 1);
        r.W(32, 2);
        r.W(36, 5);
        r.board.Advance(250'000'000);
        const bool paced = spec.find("?rate=") != std::string::npos;
        EXPECT_EQ(r.board.GetStats().recordLevel, paced ? 500'000u : 8u << 20);  // 16 Mbit/s, or all it holds
        r.board.Advance(5'000'000'000);  // far more than the FIFO holds, either way
        EXPECT_EQ(r.board.GetStats().recordOverflows, 0u);
        EXPECT_EQ(r.R(52) & 2, 0u);
        // What the FIFO gives up comes in the file's order, and the file goes on filling the room made.
        std::vector<uint8_t> got;
        for (int i = 0; i < 2100; ++i) {
            r.RecordBlock();
            got.insert(got.end(), r.host.begin(), r.host.end());
            r.board.Advance(1'000'000);
        }
        EXPECT_TRUE(std::equal(got.begin(), got.end(), in.begin())) << "not the file's bytes in order";
    }
    for (const char* bad : {"?rate=0", "?rate=-3", "?rate=fast", "?rate=", "?rate=1001"}) {
        std::unique_ptr<hwsim::StreamPort> port;
        std::string error;
        EXPECT_EQ(hwsim::OpenStreamPort("file:" + path + bad, hwsim::PortDirection::Input, port, error), -1) << bad;
        EXPECT_NE(error.find("rate"), std::string::npos) << error;
    }
    std::remove(path.c_str());
}

// A UDP record port hears datagrams while the record FIFO is idle; the board's input starts with the
// record FIFO, so what queued before is dropped and the first byte taken is the first byte sent after.
TEST(MainBoard, RecordFromUdpStartsWithWhatArrivesOnceTheFifoRuns) {
    Rig r;
    const int tx = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::unique_ptr<hwsim::StreamPort> port;
    std::string error;
    // A free port: bind the sender to any, then listen on one the system hands out.
    int listenPort = 0;
    for (int p = 42000 + (::getpid() % 2000); p < 48000 && !port; ++p) {
        if (hwsim::OpenStreamPort("udp://127.0.0.1:" + std::to_string(p), hwsim::PortDirection::Input, port, error) == 0)
            listenPort = p;
    }
    ASSERT_TRUE(port) << error;
    to.sin_port = htons(static_cast<uint16_t>(listenPort));
    r.board.SetRecordPort(std::move(port));
    auto send = [&](uint8_t fill, int count) {
        std::vector<uint8_t> d(1316, fill);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(::sendto(tx, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 1316);
    };
    r.W(36, 0);
    r.W(36, 1);
    r.W(32, 2);
    send(0xAA, 20);  // before the record runs: stale
    r.board.Advance(10'000'000);
    r.W(36, 5);
    r.W(36, 5);  // written again while running: nothing more is dropped
    send(0x47, 4);
    r.board.Advance(10'000'000);
    const auto st = r.board.GetStats();
    EXPECT_EQ(st.staleInputBytes, 20u * 1316);
    EXPECT_EQ(st.recordLevel, 4u * 1316);
    r.RecordBlock();  // the first 4096 bytes: all of them sent after the start
    EXPECT_TRUE(std::all_of(r.host.begin(), r.host.end(), [](uint8_t b) { return b == 0x47; }));
    ::close(tx);
}

TEST(MainBoard, TickCountsTenthsAndStatusShowsAlarmsAndEnabledLine) {
    Rig r;
    std::atomic<bool> stop{false};
    r.board.Advance(1'050'000'000);
    EXPECT_EQ(r.R(48), 10u);
    EXPECT_EQ(r.R(52) & 8, 8u);
    EXPECT_FALSE(r.board.WaitInterrupt(stop, 0));  // not enabled
    r.W(16, 8);
    EXPECT_TRUE(r.board.WaitInterrupt(stop, 0));
    r.W(64, 8);
    EXPECT_FALSE(r.board.WaitInterrupt(stop, 0));

    r.board.SetClockAlarms(0xC0);
    EXPECT_EQ(r.R(52) & 0xC0, 0xC0u);
    r.board.TriggerExternal();
    EXPECT_EQ(r.R(52) & 0xF, 4u);
    EXPECT_EQ(r.R(68), (0x31u << 16) | 5);
}

TEST(MainBoard, ClockPathWritesReachTheClockModelAndNothingElseDoes) {
    Rig r;
    r.W(0, 0x12);
    r.W(4, 0x34);
    r.W(8, 32);
    r.W(12, 0x5);
    r.W(16, 0);
    r.W(40, 0);
    using W = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(r.clock->Writes(), (std::vector<W>{{0, 0x12}, {4, 0x34}, {8, 32}, {12, 5}}));
}

namespace {

// A play port that remembers the board times it was given and fails when told to.
struct ProbePort : hwsim::StreamPort {
    std::vector<uint64_t> times;
    bool fail = false;
    void SetTime(uint64_t ns) override { times.push_back(ns); }
    void Write(const uint8_t*, std::size_t size) override {
        m_written += size;
        if (fail) ReportFailure("probe", "the network refused it");
    }
    Statistics GetStatistics() const override { return Statistics{.datagrams = 7, .lost = 3}; }
    std::string StatusText() const override { return "probe says hello"; }
};

}  // namespace

TEST(MainBoard, APlayPortThatFailsIsReportedAsTheOutputRunningDryAndPlayGoesOn) {
    Rig r;
    auto owned = std::make_unique<ProbePort>();
    ProbePort& port = *owned;
    r.board.SetPlayPort(std::move(owned));
    r.clock->SetRate(8'000'000, 1);  // a byte a microsecond
    r.W(36, 1);
    for (int i = 0; i < 4; ++i) r.PlayBlock();
    r.W(36, 3);
    r.board.Advance(1'000'000);
    EXPECT_EQ(port.times, (std::vector<uint64_t>{1'000'000}));  // when the bytes of that step have left
    EXPECT_EQ(r.R(52) & 1, 0u);

    port.fail = true;
    r.board.Advance(1'000'000);
    EXPECT_EQ(r.R(52) & 1, 1u);
    EXPECT_EQ(r.board.GetStats().playPortFailures, 1u);
    EXPECT_EQ(r.board.GetStats().playUnderruns, 0u);  // the FIFO itself did not run dry
    EXPECT_EQ(r.board.GetStats().playedBytes, 2000u);  // and the output goes on
    r.W(64, 1);
    port.fail = false;
    r.board.Advance(1'000'000);
    EXPECT_EQ(r.R(52) & 1, 0u);
    EXPECT_EQ(r.board.GetStats().playPortFailures, 1u);

    EXPECT_EQ(r.board.PortStatusText(hwsim::PortDirection::Output), "probe says hello");
    EXPECT_EQ(r.board.PortStatistics(hwsim::PortDirection::Output).lost, 3u);
    EXPECT_EQ(r.board.PortStatusText(hwsim::PortDirection::Input), "");  // "null" has nothing to say
}

TEST(MainBoard, RealTimeMovesBoardTimeUntilStoppedAndStartsAgain) {
    // Also a ThreadSanitizer case: the clock thread's first steps come with no call into the board
    // from this thread to order them after StartRealTime's own writes.
    Rig r;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const uint64_t before = r.board.Now();
        r.board.StartRealTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int i = 0; i < 1000 && r.board.Now() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        r.board.StopRealTime();
        const uint64_t stopped = r.board.Now();
        EXPECT_GT(stopped, before);
        // Stopped: board time moves only when advanced, and exactly as far.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(r.board.Now(), stopped);
        r.board.Advance(1000);
        EXPECT_EQ(r.board.Now(), stopped + 1000);
    }
}

namespace {

// A datagram port that writes down each datagram's size and board time instead of sending it; paced in
// real time when asked to be.
struct RecordingPort : hwsim::DatagramPort {
    struct Datagram {
        std::size_t size;
        uint64_t boardNs;
    };
    explicit RecordingPort(bool paced = false) : paced(paced) {}
    ~RecordingPort() override { StopPacing(); }
    std::vector<Datagram> Taken() {
        std::lock_guard<std::mutex> g(lock);
        return datagrams;
    }
    std::vector<uint64_t> Times() {
        std::vector<uint64_t> t;
        for (const auto& d : Taken()) t.push_back(d.boardNs);
        return t;
    }

private:
    void SendPayload(const uint8_t*, std::size_t size, uint64_t boardNs) override {
        std::lock_guard<std::mutex> g(lock);
        datagrams.push_back({size, boardNs});
    }
    bool PacedOutput() const override { return paced; }

    bool paced;
    std::mutex lock;
    std::vector<Datagram> datagrams;
};

constexpr uint32_t kModeTs188 = 187u << 24;  // packet sync every 188 bytes: seven packets a datagram

// Plays 4 blocks (16384 bytes) at `rate` bit/s into a recording port, advancing board time in the given
// steps, and returns the board times of the datagrams.
std::vector<uint64_t> DatagramTimes(uint64_t rate, uint32_t mode, const std::vector<uint64_t>& steps) {
    Rig r;
    auto owned = std::make_unique<RecordingPort>();
    RecordingPort& port = *owned;
    r.board.SetPlayPort(std::move(owned));
    r.clock->SetRate(rate, 1);
    r.W(40, mode);
    r.W(36, 1);
    for (int i = 0; i < 4; ++i) r.PlayBlock();
    r.W(36, 3);
    for (uint64_t ns : steps) r.board.Advance(ns);
    return port.Times();
}

}  // namespace

TEST(MainBoard, EachDatagramCarriesTheBoardTimeItsLastByteLeftWhateverTheStepsOfTheClock) {
    struct Case {
        const char* name;
        uint32_t mode;
    };
    const Case cases[] = {
        {.name = "packets as they are", .mode = kModeTs188},
        {.name = "update on (a packet held back until whole)", .mode = kModeTs188 | 1},
    };
    // 20 ms in steps of 1, 7, 333 and 1000 us, over and over: steps that cut packets anywhere.
    const uint64_t pattern[] = {1'000, 7'000, 333'000, 1'000'000};
    std::vector<uint64_t> ragged;
    for (uint64_t total = 0, i = 0; total < 20'000'000; ++i) {
        ragged.push_back(std::min<uint64_t>(pattern[i % 4], 20'000'000 - total));
        total += ragged.back();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A byte a microsecond: datagram k (of 1316 bytes) is complete at 1316 k us.
        const auto times = DatagramTimes(8'000'000, c.mode, {20'000'000});
        ASSERT_EQ(times.size(), 12u);  // 16384 bytes played, 12 whole datagrams
        for (std::size_t k = 0; k < times.size(); ++k) EXPECT_EQ(times[k], (k + 1) * 1'316'000) << k;
        EXPECT_EQ(DatagramTimes(8'000'000, c.mode, ragged), times);
        // A rate that is no whole number of bytes a second: the same times in one step or in many.
        EXPECT_EQ(DatagramTimes(38'785'317, c.mode, ragged), DatagramTimes(38'785'317, c.mode, {20'000'000}));
    }
}

TEST(MainBoard, InRealTimeAPacedPortSendsEveryDatagramAtItsOwnTimeAndLosesNoneWhenStopped) {
    Rig r;
    auto owned = std::make_unique<RecordingPort>(true);
    RecordingPort& port = *owned;
    r.board.SetPlayPort(std::move(owned));
    r.clock->SetRate(8'000'000, 1);
    r.W(40, kModeTs188);
    r.W(36, 1);
    for (int i = 0; i < 4; ++i) r.PlayBlock();
    r.W(36, 3);
    r.board.StartRealTime();
    for (int i = 0; i < 1000 && r.board.GetStats().playedBytes < 16384; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    r.board.StopRealTime();  // the pacer's queue (up to a lead's worth) is sent now
    ASSERT_EQ(r.board.GetStats().playedBytes, 16384u);
    const auto sent = port.Taken();
    ASSERT_EQ(sent.size(), 12u);
    for (std::size_t k = 1; k < sent.size(); ++k) {
        EXPECT_EQ(sent[k].size, 1316u);
        EXPECT_EQ(sent[k].boardNs - sent[k - 1].boardNs, 1'316'000u) << k;
    }
}

// The end of a play: what already left the FIFO goes out when the FIFO is reset, also a last datagram
// that is not full, so a receiver gets the whole tail of a run without waiting for the next one.
TEST(MainBoard, TheLastDatagramOfARunLeavesWhenTheFifoIsReset) {
    Rig r;
    auto owned = std::make_unique<RecordingPort>();
    RecordingPort& port = *owned;
    r.board.SetPlayPort(std::move(owned));
    r.clock->SetRate(8'000'000, 1);
    r.W(40, kModeTs188);
    r.W(36, 1);
    for (int i = 0; i < 4; ++i) r.PlayBlock();
    r.W(36, 3);
    r.board.Advance(20'000'000);
    ASSERT_EQ(port.Taken().size(), 12u);  // 16384 bytes: 12 whole datagrams and 592 bytes held
    r.W(36, 0);
    const auto taken = port.Taken();
    ASSERT_EQ(taken.size(), 13u);
    EXPECT_EQ(taken.back().size, 16384u - 12 * 1316);
}
