#include "orbitrax/engine/CDmaPump.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/ThreadName.h"
#include "platform/ThreadPriority.h"

namespace orbitrax {

using namespace kiva;

namespace {

struct Buffer {
    uint8_t* data = nullptr;  // 4096 bytes, page aligned
    DmaLock lock;
    bool locked = false;
    std::atomic<bool> full{false};  // play: written, waiting for DMA; record: filled, waiting for a reader
};

// The names of each direction's events, as the instrument's tools know them.
struct EventNames {
    const char* data;     // the writer or reader wakes the thread
    const char* done;     // the thread wakes the writer or reader
    const char* ended;    // the thread has ended
    const char* started;  // the thread is running
    const char* stop;     // the thread is asked to stop
};
constexpr EventNames kPlayEvents{"dmaWriteEvent", "dmaDoneWrEvent", "dmaSyncWrEvent", "dmaSyncWrStartEvent",
                                 "dmaSyncWrStopEvent"};
constexpr EventNames kRecordEvents{"dmaReadEvent", "dmaDoneRdEvent", "dmaSyncRdEent", "dmaSyncRdStartEent",
                                   "dmaSyncRdStopEent"};

enum class PlayPhase { Arm, Prefill, Steady };

// Waiting for the other side of a buffer hand-over. When that side answered quickly last time (an
// unthrottled stream: both sides busy), a short spin catches the next answer without the cost of a
// sleep and a wake-up per block; when it answered slowly (a paced stream), the wait sleeps at once, so
// a real-time stream costs no spinning.
class HandOver {
public:
    template <class Ready, class Sleep>
    void Wait(Ready&& ready, Sleep&& sleep) {
        if (m_quick)
            for (auto end = Clock::now() + kSpin; Clock::now() < end;) {
                if (ready())
                    return;
                std::this_thread::yield();
            }
        auto t0 = Clock::now();
        sleep();
        m_quick = Clock::now() - t0 < kQuick;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kSpin = std::chrono::microseconds(30);
    static constexpr auto kQuick = std::chrono::microseconds(100);
    bool m_quick = false;
};

std::size_t LevelBytes(uint32_t level) {
    return (level & 0x10000u) ? kFifoSize : static_cast<std::size_t>(level & 0xFFFFu) * 128;
}

}  // namespace

struct CDmaPump::State {
    PumpDirection direction;
    DmaPumpContext ctx;
    std::shared_ptr<platform::Event> data, done, ended, started, stopRequest, pause;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> running{false};
    // A priority asked for by another thread, applied by the pump thread itself at its next step.
    static constexpr int kNoChange = -1000;
    std::atomic<int> priority{kNoChange};
    Buffer buffers[2];
    // Caller side (one writer or one reader thread at a time).
    int callerIndex = 0;
    std::size_t fill = 0;
    HandOver callerWait, threadWait;
    std::thread thread;

    ~State() {
        for (Buffer& b : buffers)
            std::free(b.data);
    }

    CKivaDriver& Drv() { return *ctx.driver; }
    uint32_t Read(int space, uint32_t offset) { return Drv().Read32(ctx.card, space, offset); }
    void Write(int space, uint32_t offset, uint32_t value) { Drv().Write32(ctx.card, space, offset, value); }
    void Poll() {
        ApplyPriority();
        std::this_thread::sleep_for(std::chrono::microseconds(ctx.timings.pollMicroseconds));
    }
    void ApplyPriority() {
        const int p = priority.exchange(kNoChange);
        if (p != kNoChange) platform::SetCurrentThreadPriority(static_cast<platform::ThreadPriority>(p));
    }

    bool AllocateBuffers() {
        for (Buffer& b : buffers) {
            b.data = static_cast<uint8_t*>(std::aligned_alloc(kBlockBytes, kBlockBytes));
            if (!b.data)
                return false;
            std::memset(b.data, 0, kBlockBytes);
            if (Drv().LockDmaBuffer(b.data, kBlockBytes, b.lock) != kDrvSuccess)
                return false;
            b.locked = true;
        }
        return true;
    }

    void ReleaseBuffers() {
        for (Buffer& b : buffers)
            if (b.locked) {
                Drv().UnlockDmaBuffer(b.lock);
                b.locked = false;
                Write(kBoardSpace, kRegDmaRelease, 0);
            }
    }

    // Waits for the caller's next buffer or a stop; false on stop.
    bool WaitFor(std::atomic<bool>& flag, bool value) {
        platform::Event* list[] = {data.get(), stopRequest.get()};
        while (!stop) {
            if (flag.load(std::memory_order_acquire) == value)
                return true;
            threadWait.Wait([&] { return stop || flag.load(std::memory_order_acquire) == value; },
                            [&] { platform::Event::WaitAny(list, 100); });
        }
        return false;
    }

    // One step of the play DMA state machine: 0 the block was sent, 1 busy, 2 the FIFO is full.
    int PlayStep(Buffer& b, PlayPhase& phase) {
        if (phase == PlayPhase::Arm) {
            Write(kBoardSpace, kRegFifoControl, 0);
            Write(kBoardSpace, kRegFifoControl, 1);
            Write(kBoardSpace, kRegDirection, 1);
            Write(kBoardSpace, kRegArm, 0);
            if (!(Read(kBoardSpace, kRegPlayLevel) & 0x80000000u))
                return 1;
            phase = PlayPhase::Prefill;
        }
        std::size_t level = LevelBytes(Read(kBoardSpace, kRegPlayLevel));
        if (phase == PlayPhase::Prefill) {
            std::size_t target = kFifoSize <= 12288 ? kBlockBytes : kFifoSize / 5 * 4;
            if (level < target) {
                SendPlayBlock(b);
                return 0;
            }
            Write(kBoardSpace, kRegFifoControl, 3);  // enough queued: start the output
            phase = PlayPhase::Steady;
        }
        if (!(Read(kBridgeSpace, kBridgePlayCtrl) & 2u))
            return 1;
        // The level register counts whole 128-byte units, so up to 127 more bytes may be queued than it
        // shows: a block goes only when it fits even then.
        if (level + 127 > kFifoSize - kBlockBytes)
            return 2;
        SendPlayBlock(b);
        return 0;
    }

    void SendPlayBlock(Buffer& b) {
        Write(kBridgeSpace, kBridgeConfig, Read(kBridgeSpace, kBridgeConfig));
        Write(kBridgeSpace, kBridgePlayAddr, static_cast<uint32_t>(b.lock.physAddress));
        Write(kBridgeSpace, kBridgePlayCtrl, static_cast<uint32_t>(kBlockBytes << 6) | 0xCBu);
        Write(kBoardSpace, kRegDmaRelease, 0);
    }

    void PlayLoop() {
        PlayPhase phase = PlayPhase::Arm;
        for (int i = 0; !stop; i ^= 1) {
            Buffer& b = buffers[i];
            if (!WaitFor(b.full, true))
                break;
            ApplyPriority();
            for (int step; !stop && (step = PlayStep(b, phase)) != 0;) {
                if (step == 2 && ctx.timings.fullFifoWaitMs > 0) {
                    ApplyPriority();
                    stopRequest->Wait(ctx.timings.fullFifoWaitMs);
                } else {
                    Poll();
                }
            }
            // The bridge reads the buffer while the transfer runs: it goes back to the writer only when
            // the transfer is done.
            while (!stop && !(Read(kBridgeSpace, kBridgePlayCtrl) & 2u))
                Poll();
            if (stop)
                break;
            b.full.store(false, std::memory_order_release);
            done->Set();
        }
    }

    bool ArmRecord() {
        while (!stop) {
            Write(kBoardSpace, kRegFifoControl, 0);
            Write(kBoardSpace, kRegFifoControl, 1);
            Write(kBoardSpace, kRegDirection, 2);
            Write(kBoardSpace, kRegArm, 0);
            if (Read(kBoardSpace, kRegRecordLevel) & 0x80000000u) {
                Write(kBoardSpace, kRegFifoControl, 5);
                if (Read(kBoardSpace, kRegRecordLevel) & 0x80000000u)
                    return true;
            }
            Poll();
        }
        return false;
    }

    bool RecordReady() {
        return (Read(kBridgeSpace, kBridgeRecordCtrl) & 2u) &&
               LevelBytes(Read(kBoardSpace, kRegRecordLevel)) >= 2 * kBlockBytes;
    }

    void RecordLoop() {
        if (!ArmRecord())
            return;
        for (int i = 0; !stop; i ^= 1) {
            Buffer& b = buffers[i];
            if (!WaitFor(b.full, false))
                break;
            while (!stop && !RecordReady())
                Poll();
            if (stop)
                break;
            Write(kBridgeSpace, kBridgeConfig, Read(kBridgeSpace, kBridgeConfig));
            Write(kBridgeSpace, kBridgeRecordAddr, static_cast<uint32_t>(b.lock.physAddress));
            Write(kBridgeSpace, kBridgeRecordCtrl, 0x4007Bu);
            Write(kBoardSpace, kRegDmaRelease, 0);
            while (!stop && !(Read(kBridgeSpace, kBridgeRecordCtrl) & 2u))
                Poll();
            if (stop)
                break;
            b.full.store(true, std::memory_order_release);
            done->Set();
        }
    }

    void Run() {
        platform::SetCurrentThreadName(direction == PumpDirection::Play ? "dma-play" : "dma-record");
        platform::SetCurrentThreadPriority(direction == PumpDirection::Play ? platform::ThreadPriority::Highest
                                                                            : platform::ThreadPriority::Normal);
        if (!AllocateBuffers()) {
            ctx.log("DMA buffers cannot be locked\n");
        } else {
            running = true;
            started->Set();
            if (direction == PumpDirection::Play)
                PlayLoop();
            else
                RecordLoop();
        }
        ReleaseBuffers();
        running = false;
        finished = true;
        ended->Set();
        done->Set();  // a writer or reader waiting for a buffer sees the end
    }
};

CDmaPump::CDmaPump(PumpDirection direction, DmaPumpContext context)
    : m_direction(direction), m_context(std::move(context)) {}

CDmaPump::~CDmaPump() {
    if (m_state && m_state->thread.joinable())
        Stop();
}

int CDmaPump::Start() {
    if (ThreadAlive())
        return -4;
    auto s = std::make_shared<State>();
    s->direction = m_direction;
    s->ctx = m_context;
    const EventNames& names = m_direction == PumpDirection::Play ? kPlayEvents : kRecordEvents;
    s->data = m_context.createEvent(names.data);
    s->done = m_context.createEvent(names.done);
    s->ended = m_context.createEvent(names.ended);
    s->started = m_context.createEvent(names.started);
    s->stopRequest = m_context.createEvent(names.stop);
    s->pause = m_context.createEvent("kivaPause");
    if (!s->data || !s->done || !s->ended || !s->started || !s->stopRequest || !s->pause) {
        m_context.log("DMA pump events cannot be created\n");
        return -1;
    }
    // Events of a previous run of this direction may still hold a stale signal.
    for (auto* e : {s->data.get(), s->done.get(), s->ended.get(), s->started.get(), s->stopRequest.get()})
        e->ResetEvent();
    try {
        s->thread = std::thread([s] { s->Run(); });
    } catch (const std::system_error&) {
        m_context.log("DMA pump thread cannot be created\n");
        return -1;
    }
    platform::Event* list[] = {s->started.get(), s->ended.get()};
    int which = platform::Event::WaitAny(list, m_context.timings.pumpStartTimeoutMs);
    m_state = s;
    if (which == 0)
        return 0;
    if (which == 1) {  // the thread gave up at once (no DMA buffers)
        s->thread.join();
        return -1;
    }
    m_context.log("DMA pump thread did not start\n");
    Stop();
    return -3;
}

int CDmaPump::Stop() {
    auto s = m_state;
    if (!s || !s->thread.joinable())
        return 0;
    s->stop = true;
    s->stopRequest->Set();
    s->done->Set();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_context.timings.stopTimeoutMs);
    while (!s->finished) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        s->ended->Wait(static_cast<int>(std::min<int64_t>(left.count(), 100)));
    }
    if (!s->finished) {
        // Left behind: the thread holds its own share of the state and ends when the driver lets it.
        s->thread.detach();
        return -1;
    }
    s->thread.join();
    return 0;
}

void CDmaPump::SetPriority(platform::ThreadPriority priority) {
    m_state->priority = static_cast<int>(priority);
}

bool CDmaPump::Running() const { return m_state && m_state->running && !m_state->stop; }

bool CDmaPump::ThreadAlive() const { return m_state && !m_state->finished && (m_state->running || m_state->stop); }

int CDmaPump::Write(const uint32_t* words, std::size_t count) {
    auto s = m_state;
    if (!s || m_direction != PumpDirection::Play)
        return -1;
    while (count > 0) {
        if (s->stop || s->finished)
            return -1;
        Buffer& b = s->buffers[s->callerIndex];
        if (b.full.load(std::memory_order_acquire)) {
            s->callerWait.Wait([&] { return s->stop || !b.full.load(std::memory_order_acquire); },
                               [&] { s->done->Wait(100); });
            continue;
        }
        std::size_t n = std::min(count, kBlockWords - s->fill);
        std::memcpy(b.data + s->fill * 4, words, n * 4);
        words += n;
        count -= n;
        s->fill += n;
        if (s->fill == kBlockWords) {
            b.full.store(true, std::memory_order_release);
            s->data->Set();
            s->callerIndex ^= 1;
            s->fill = 0;
        }
    }
    return 0;
}

bool CDmaPump::Drained() const {
    auto s = m_state;
    if (!s)
        return true;
    for (const Buffer& b : s->buffers)
        if (b.full.load(std::memory_order_acquire))
            return false;
    return true;
}

int CDmaPump::ReadBlock(uint8_t* block) {
    auto s = m_state;
    if (!s || m_direction != PumpDirection::Record)
        return 0;
    int timeouts = 0;
    for (;;) {
        if (s->stop || s->finished)
            return 0;
        Buffer& b = s->buffers[s->callerIndex];
        if (b.full.load(std::memory_order_acquire)) {
            std::memcpy(block, b.data, kBlockBytes);
            b.full.store(false, std::memory_order_release);
            s->data->Set();
            s->callerIndex ^= 1;
            return static_cast<int>(kBlockBytes);
        }
        s->data->Set();
        if (s->done->Wait(s->ctx.timings.readTimeoutMs))
            continue;
        if (++timeouts >= s->ctx.timings.noSignalAfterTimeouts) {
            timeouts = 0;
            if (s->ctx.noSignal)
                s->ctx.noSignal->Pulse();
        }
    }
}

}  // namespace orbitrax
