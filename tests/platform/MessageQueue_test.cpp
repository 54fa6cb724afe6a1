#include "platform/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::Message;
using platform::MessageQueue;
using platform::WM_USER;

namespace {

// A queue owned by a worker thread that runs its loop until quit.
struct OwnedQueue {
    MessageQueue queue;
    std::thread thread;
    std::promise<void> attached;

    explicit OwnedQueue(MessageQueue::Handler handler) : queue(std::move(handler)) {
        auto ready = attached.get_future();
        thread = std::thread([this] {
            queue.Attach();
            attached.set_value();
            queue.Run();
        });
        ready.wait();
    }
    ~OwnedQueue() {
        queue.Quit();
        thread.join();
    }
};

}  // namespace

TEST(MessageQueue, PostsArriveInOrderAndSendReturnsTheHandlersResult) {
    std::vector<uintptr_t> seen;
    std::promise<void> last;
    OwnedQueue owner([&](const Message& m) -> intptr_t {
        if (m.msg == WM_USER + 1) seen.push_back(m.wParam);
        if (m.msg == WM_USER + 3) last.set_value();
        return static_cast<intptr_t>(m.wParam) * 10 + m.lParam;
    });
    for (uintptr_t i = 0; i < 100; ++i) EXPECT_TRUE(owner.queue.Post(WM_USER + 1, i));
    EXPECT_EQ(owner.queue.Send(WM_USER + 2, 4, 2), 42);
    owner.queue.Post(WM_USER + 3);
    ASSERT_EQ(last.get_future().wait_for(5s), std::future_status::ready);
    ASSERT_EQ(seen.size(), 100u);
    for (uintptr_t i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST(MessageQueue, SendOnTheOwnersThreadCallsThrough) {
    MessageQueue queue([&](const Message& m) -> intptr_t { return m.msg == WM_USER ? 7 : 0; });
    // No loop runs here: a queued send would hang, a direct call does not.
    EXPECT_EQ(queue.Send(WM_USER), 7);
}

TEST(MessageQueue, SendToAStoppedQueueFailsAtOnce) {
    MessageQueue queue;
    std::thread other([&] {
        queue.Quit();
        intptr_t result = 0;
        EXPECT_EQ(queue.Send(WM_USER, 0, 0, result), MessageQueue::kNotDelivered);
        EXPECT_FALSE(queue.Post(WM_USER));
    });
    other.join();
}

TEST(MessageQueue, SendWaitingOnAQueueThatQuitsIsReleased) {
    MessageQueue queue;  // owned by this thread, whose loop never runs
    auto result = std::async(std::launch::async, [&] { return queue.Send(WM_USER, 1, 1); });
    std::this_thread::sleep_for(20ms);
    queue.Quit();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), MessageQueue::kNotDelivered);
}

TEST(MessageQueue, SendTimeoutGivesUpOnALoopThatDoesNotRun) {
    MessageQueue queue;
    auto result = std::async(std::launch::async, [&] {
        intptr_t r = 0;
        return queue.SendTimeout(WM_USER, 0, 0, 30ms, r);
    });
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), MessageQueue::kNotDelivered);
}

TEST(MessageQueue, ASendHandledAfterItsSenderGaveUpAndWentAwayIsHarmless) {
    // The sender owns a queue, times out, and its queue is destroyed before the target handles the message:
    // completing that send must not touch the destroyed queue (ASan build: heap-use-after-free before).
    MessageQueue target([](const Message&) -> intptr_t { return 1; });
    std::thread sender([&] {
        auto own = std::make_unique<MessageQueue>();
        intptr_t r = 0;
        EXPECT_EQ(target.SendTimeout(WM_USER, 0, 0, 10ms, r), MessageQueue::kNotDelivered);
        own.reset();
    });
    sender.join();
    EXPECT_TRUE(target.PumpFor(10ms));  // handles the abandoned send
}

TEST(MessageQueue, TwoOwnersSendingToEachOtherDoNotDeadlock) {
    // This thread waits in a send to the worker, whose handler sends back to this thread's queue.
    MessageQueue mainQueue([](const Message& m) -> intptr_t { return static_cast<intptr_t>(m.wParam) * 2; });
    OwnedQueue worker([&](const Message& m) -> intptr_t { return mainQueue.Send(WM_USER + 6, m.wParam) + 1; });
    auto answer = std::async(std::launch::deferred, [&] { return worker.queue.Send(WM_USER + 5, 3); });
    EXPECT_EQ(answer.get(), 7);
}

TEST(MessageQueue, ATimerRepeatsUntilKilled) {
    MessageQueue queue;
    int ticks = 0;
    queue.SetHandler([&](const Message& m) -> intptr_t {
        if (m.msg == platform::WM_TIMER && m.wParam == 7 && ++ticks == 3) queue.KillTimer(7);
        return 0;
    });
    ASSERT_TRUE(queue.SetTimer(7, 5ms));
    EXPECT_FALSE(queue.SetTimer(8, 0ms));
    queue.PumpFor(200ms);
    EXPECT_EQ(ticks, 3);
}
