#include "hwsim/DatagramPacer.h"

#include <algorithm>

#include "hwsim/TimingThread.h"
#include "platform/ThreadName.h"

namespace hwsim {

namespace {

// The longest single sleep: a stop is seen at least this often.
constexpr int64_t kMaxSleepNs = 20'000'000;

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
    bool wake;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_queue.size() >= kMaxQueued) {
            m_spare.push_back(std::move(m_queue.front().bytes));
            m_queue.pop_front();
            ++m_dropped;
        }
        std::vector<uint8_t> bytes;
        if (!m_spare.empty()) {
            bytes = std::move(m_spare.back());
            m_spare.pop_back();
        }
        bytes.assign(data, data + size);
        m_queue.push_back(Item{boardNs, std::move(bytes)});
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
            // One absolute sleep, no spinning and no early wake-up: on the virtual machines measured, a
            // final spin or a second short sleep bought a few microseconds of the median wake-up
            // latency (which the receiver's clock absorbs as a constant) and nothing of its tail, for
            // twice the CPU at the low rates.
            g.unlock();
            SleepUntilNs(std::min(at, now + kMaxSleepNs));
            g.lock();
            continue;
        }
        // Everything due by now goes, in order, outside the lock so that Push never waits for a send.
        now = MonotonicNs();
        while (!m_queue.empty() && static_cast<int64_t>(m_queue.front().boardNs) + offset <= now) {
            due.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        g.unlock();
        for (Item& i : due) m_send(i.bytes.data(), i.bytes.size(), i.boardNs);
        g.lock();
        for (Item& i : due) m_spare.push_back(std::move(i.bytes));
        due.clear();
    }
}

}  // namespace hwsim
