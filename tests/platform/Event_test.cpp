/*
 * Checks event objects with auto and manual reset, pulses, waits on several events, and sharing by
 * name. The threaded tests follow one order: start the waiters, poll until they are registered on
 * the event, signal, then join and count the releases. Polling first matters because a signal sent
 * too early would test a different case, and an early pulse would be lost altogether.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using platform::Event;
using namespace std::chrono_literals;

namespace {

// Starts `n` threads that each wait once on the event with the time-out and count their releases.
struct Waiters {
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    // The threads keep a pointer to this object and a reference to the event, so both must stay in
    // place until Join() returns. Join() must run before destruction, because destroying a
    // joinable std::thread ends the process.
    Waiters(Event& e, int n, int timeoutMs) {
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&e, this, timeoutMs] {
                if (e.Wait(timeoutMs))
                    ++released;
            });
    }
    void Join() {
        for (auto& t : threads)
            t.join();
    }
};

// Returns once `n` threads wait on the event (or after five seconds).
void UntilWaiting(const Event& e, std::size_t n) {
    // Gives up silently after 5000 sleeps of 1 ms; a caller then carries on with fewer waiters and
    // fails on its release count.
    for (int i = 0; i < 5000 && e.WaitingThreads() < n; ++i)
        std::this_thread::sleep_for(1ms);
}

}  // namespace

TEST(Event, AutoResetReleasesOneWaiterPerSetAndIsConsumed) {
    auto e = Event::Create("", Event::Reset::Auto, false);
    Waiters w(*e, 3, 300);
    UntilWaiting(*e, 3);
    e->Set();
    // The two waiters that were not released run into their 300 ms time-out, which is what lets
    // the join finish.
    w.Join();
    EXPECT_EQ(w.released.load(), 1);
    EXPECT_FALSE(e->IsSignalled());

    e->Set();  // nobody waits: stays signalled for the next one, once
    EXPECT_TRUE(e->Wait(0));
    EXPECT_FALSE(e->Wait(0));
}

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet) {
    auto e = Event::Create("", Event::Reset::Manual, false);
    Waiters w(*e, 3, 2000);
    UntilWaiting(*e, 3);
    e->Set();
    w.Join();
    EXPECT_EQ(w.released.load(), 3);
    EXPECT_TRUE(e->Wait(0));
    EXPECT_TRUE(e->Wait(0));
    e->ResetEvent();
    EXPECT_FALSE(e->Wait(0));
}

TEST(Event, PulseReleasesOnlyThoseWaitingAndLeavesItClear) {
    struct Case {
        Event::Reset reset;
        int expectReleased;
    };
    for (Case c : {Case{Event::Reset::Auto, 1}, Case{Event::Reset::Manual, 3}}) {
        auto e = Event::Create("", c.reset, false);
        e->Pulse();  // nobody waiting: lost
        EXPECT_FALSE(e->Wait(0));
        Waiters w(*e, 3, 300);
        UntilWaiting(*e, 3);
        e->Pulse();
        w.Join();
        EXPECT_EQ(w.released.load(), c.expectReleased);
        EXPECT_FALSE(e->IsSignalled());
    }
}

TEST(Event, WaitAnyReportsLowestSignalledIndexAndTimesOut) {
    auto a = Event::Create("", Event::Reset::Auto, false);
    auto b = Event::Create("", Event::Reset::Auto, false);
    auto c = Event::Create("", Event::Reset::Manual, false);
    Event* list[] = {a.get(), b.get(), c.get()};

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Event::WaitAny(list, 50), Event::kWaitTimeout);
    // The bound is 5 ms under the requested 50 ms to leave slack for timer granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 45ms);

    // Set in reverse order on purpose: index 1 must win over index 2 although c was signalled
    // first.
    c->Set();
    b->Set();
    EXPECT_EQ(Event::WaitAny(list, 0), 1);  // b consumed
    EXPECT_EQ(Event::WaitAny(list, 0), 2);  // c manual: stays
    EXPECT_EQ(Event::WaitAny(list, 0), 2);

    // A manual event left set would satisfy the next wait at once with index 2, before the setter
    // thread fires.
    c->ResetEvent();
    std::thread setter([&] {
        std::this_thread::sleep_for(30ms);
        a->Set();
    });
    EXPECT_EQ(Event::WaitAny(list, 5000), 0);
    setter.join();
    EXPECT_FALSE(a->IsSignalled());  // handed over, not left set
}

TEST(Event, WaitAnyRefusesBadLists) {
    auto a = Event::Create("", Event::Reset::Auto, true);
    std::vector<Event*> tooMany(Event::kMaxWaitObjects + 1, a.get());
    Event* withNull[] = {a.get(), nullptr};
    EXPECT_EQ(Event::WaitAny({}, 0), Event::kWaitFailed);
    EXPECT_EQ(Event::WaitAny(tooMany, 0), Event::kWaitFailed);
    EXPECT_EQ(Event::WaitAny(withNull, 0), Event::kWaitFailed);
    EXPECT_TRUE(a->IsSignalled());  // a refused wait consumes nothing
}

TEST(Event, NamesShareOneEventUntilTheLastHolderLetsGo) {
    // Starts as true so that the false expected below must have been written by Create().
    bool existed = true;
    auto first = Event::Create("KivaTestEvent", Event::Reset::Auto, false, &existed);
    EXPECT_FALSE(existed);
    auto second = Event::Create("KivaTestEvent", Event::Reset::Manual, true, &existed);
    EXPECT_TRUE(existed);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->ResetMode(), Event::Reset::Auto);  // the existing event keeps its kind
    EXPECT_EQ(Event::Open("KivaTestEvent"), first);

    second->Set();
    EXPECT_TRUE(first->Wait(0));

    // Both references have to go: the name lives as long as one holder remains, and the pointer
    // returned by Open() above was a temporary.
    first.reset();
    second.reset();
    EXPECT_EQ(Event::Open("KivaTestEvent"), nullptr);
    auto fresh = Event::Create("KivaTestEvent", Event::Reset::Manual, true, &existed);
    EXPECT_FALSE(existed);
    EXPECT_EQ(fresh->ResetMode(), Event::Reset::Manual);
}

TEST(Event, ReleasedWaiterSeesTheEventThatWokeItWhenTwoFireTogether) {
    // A waiter on both must consume exactly one of them; the other stays for the next wait.
    auto a = Event::Create("", Event::Reset::Auto, false);
    auto b = Event::Create("", Event::Reset::Auto, false);
    Event* list[] = {a.get(), b.get()};
    std::atomic<int> got{-9};
    std::thread waiter([&] { got = Event::WaitAny(list, 2000); });
    UntilWaiting(*a, 1);
    // b is set while the waiter is blocked, so the wait is settled with index 1 at that moment.
    // Setting a afterwards must not change the result to the lower index, and a stays signalled
    // for the next wait.
    b->Set();
    a->Set();
    waiter.join();
    EXPECT_EQ(got.load(), 1);
    EXPECT_EQ(Event::WaitAny(list, 0), 0);
    EXPECT_EQ(Event::WaitAny(list, 0), Event::kWaitTimeout);
}
