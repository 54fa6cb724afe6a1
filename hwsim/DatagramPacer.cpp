#include "hwsim/DatagramPacer.h"

#include <algorithm>

#include "hwsim/TimingThread.h"
#include "platform/ThreadName.h"

namespace hwsim {

namespace {

// The longest single sleep: a stop is seen at least this often.
constexpr int64_t kMaxSleepNs = 20'000'000;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

DatagramPacer::DatagramPacer(std::shared_ptr<const PaceClock> clock, Sender send)
    : m_clock(std::move(clock)), m_send(std::move(send)) {
    m_thread = std::thread([this] { Run(); });
}

DatagramPacer::~DatagramPacer() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    SendAll(m_queue);
}

void DatagramPacer::Push(const uint8_t* data, std::size_t size, uint64_t boardNs) {
    std::vector<uint8_t> bytes(data, data + size);
    Push(bytes, boardNs);
}

void DatagramPacer::Push(std::vector<uint8_t>& bytes, uint64_t boardNs) {
    bool wake;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_queue.size() >= kMaxQueued) {
            m_spare.push_back(std::move(m_queue.front().bytes));
            m_queue.pop_front();
            ++m_dropped;
        }
        m_queue.push_back(Item{boardNs, std::move(bytes)});
        bytes.clear();
        if (!m_spare.empty()) {
            bytes.swap(m_spare.back());
            m_spare.pop_back();
        }
        wake = m_idle;
        m_idle = false;
    }
    // Only a thread waiting for work needs waking: one that sleeps to the next datagram's time finds
    // this one when it wakes.
    if (wake) m_wake.notify_one();
}

uint64_t DatagramPacer::Dropped() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_dropped;
}

void DatagramPacer::SendAll(std::deque<Item>& items) {
    for (Item& i : items) m_send(i.bytes.data(), i.bytes.size(), i.boardNs);
    items.clear();
}

void DatagramPacer::Run() {
    platform::SetCurrentThreadName("port-pacer");
    BecomeTimingThread(11);
    std::deque<Item> due;
    std::unique_lock<std::mutex> g(m_lock);
    while (!m_stop) {
        if (m_queue.empty()) {
            m_idle = true;
            m_wake.wait(g, [&] { return m_stop || !m_queue.empty(); });
            m_idle = false;
            continue;
        }
        const int64_t offset = m_clock->Offset();
        const int64_t at = static_cast<int64_t>(m_queue.front().boardNs) + offset;
        int64_t now = MonotonicNs();
        if (at > now) {
            // An absolute sleep to the datagram's time less the lead, and a spin on the clock for what
            // is left (WakeLead). When the sleep would be shorter than the lead (the wake-up before was
            // late, or the datagrams come thick), the rest is spun if the spin budget covers it and
            // slept as a whole if not: a sleep that short ends when the lead has begun or at once, and
            // a spin in place of every sleep would cost more than the sleeps at the highest rates.
            const int64_t gap = at - m_lastDue;
            int64_t wake = at - m_lead.For(gap);
            if (wake - now < at - wake) wake = at - now <= WakeLead::SpinBudget(gap) ? now : at;
            g.unlock();
            if (wake > now) {
                const int64_t target = std::min(wake, now + kMaxSleepNs);
                SleepUntilNs(target);
                now = MonotonicNs();
                m_lead.Woke(now - target);
                if (target < wake) {  // a part of a long wait: the queue may have news
                    g.lock();
                    continue;
                }
            }
            while (now < at) {
                CpuRelax();
                now = MonotonicNs();
            }
            g.lock();
        }
        // Everything due by now goes, in order, outside the lock so that Push never waits for a send.
        now = MonotonicNs();
        while (!m_queue.empty() && static_cast<int64_t>(m_queue.front().boardNs) + offset <= now) {
            due.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        if (!due.empty()) m_lastDue = static_cast<int64_t>(due.back().boardNs) + offset;
        g.unlock();
        for (Item& i : due) m_send(i.bytes.data(), i.bytes.size(), i.boardNs);
        g.lock();
        for (Item& i : due) m_spare.push_back(std::move(i.bytes));
        due.clear();
    }
}

}  // namespace hwsim
