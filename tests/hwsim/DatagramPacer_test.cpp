#include "hwsim/DatagramPacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "hwsim/TimingThread.h"

using hwsim::DatagramPacer;
using hwsim::PaceClock;

namespace {

struct Sent {
    uint32_t number;  // the datagram's own number, from its payload
    uint64_t boardNs;
    int64_t wallNs;
};

// A pacer whose sends are written down; board time 0 is `lead` from now on the wall clock.
struct Rig {
    std::shared_ptr<PaceClock> clock = std::make_shared<PaceClock>();
    std::mutex lock;
    std::vector<Sent> sent;
    std::unique_ptr<DatagramPacer> pacer;

    explicit Rig(std::chrono::nanoseconds lead) {
        clock->SetOffset(hwsim::MonotonicNs() + lead.count());
        pacer = std::make_unique<DatagramPacer>(clock, [this](const uint8_t* p, std::size_t n, uint64_t t) {
            uint32_t number = 0;
            std::memcpy(&number, p, std::min(n, sizeof number));
            std::lock_guard<std::mutex> g(lock);
            sent.push_back({number, t, hwsim::MonotonicNs()});
        });
    }
    void Push(uint32_t number, uint64_t boardNs) {
        uint8_t payload[1316] = {};
        std::memcpy(payload, &number, sizeof number);
        pacer->Push(payload, sizeof payload, boardNs);
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> g(lock);
        return sent.size();
    }
};

}  // namespace

TEST(DatagramPacer, SendsEachDatagramInOrderAndNeverBeforeItsTimeOnTheWallClock) {
    Rig r(std::chrono::milliseconds(20));
    for (uint32_t i = 0; i < 10; ++i) r.Push(i, i * 3'000'000ull);
    for (int i = 0; i < 500 && r.Count() < 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.pacer.reset();
    ASSERT_EQ(r.sent.size(), 10u);
    for (uint32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.sent[i].number, i);
        EXPECT_EQ(r.sent[i].boardNs, i * 3'000'000ull);
        EXPECT_GE(r.sent[i].wallNs, static_cast<int64_t>(r.sent[i].boardNs) + r.clock->Offset());
    }
}

TEST(DatagramPacer, StoppingSendsWhatIsStillQueuedAtOnceAndAFullQueueDropsItsOldest) {
    struct Case {
        const char* name;
        uint32_t pushed;
        uint64_t dropped;
    };
    const Case cases[] = {
        {.name = "a few", .pushed = 5, .dropped = 0},
        {.name = "past the limit", .pushed = DatagramPacer::kMaxQueued + 3, .dropped = 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r(std::chrono::hours(1));  // nothing is due while the test runs
        for (uint32_t i = 0; i < c.pushed; ++i) r.Push(i, i * 1000ull);
        EXPECT_EQ(r.pacer->Dropped(), c.dropped);
        EXPECT_EQ(r.Count(), 0u);
        r.pacer.reset();
        ASSERT_EQ(r.sent.size(), c.pushed - c.dropped);
        for (std::size_t i = 0; i < r.sent.size(); ++i) ASSERT_EQ(r.sent[i].number, c.dropped + i);
    }
}
