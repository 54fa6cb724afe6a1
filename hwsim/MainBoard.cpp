#include "hwsim/MainBoard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <vector>

#include "hwsim/TimingThread.h"
#include "platform/ThreadName.h"

namespace hwsim {

namespace {

constexpr uint32_t kRegIntEnable = 16, kRegDirection = 32, kRegFifoControl = 36, kRegMode = 40;
constexpr uint32_t kRegTimeCounter = 48, kRegStatus = 52, kRegRecordLevel = 56, kRegPlayLevel = 60;
constexpr uint32_t kRegAck = 64, kRegIdentity = 68;
constexpr uint32_t kBridgeConfig = 4, kBridgeRecordAddr = 72, kBridgeRecordCtrl = 76;
constexpr uint32_t kBridgePlayAddr = 80, kBridgePlayCtrl = 84;

constexpr uint32_t kFifoIdle = 0, kFifoArm = 1, kFifoPlayRun = 3, kFifoRecordRun = 5;
constexpr uint32_t kStatusPlayEmpty = 1, kStatusRecordFull = 2, kStatusTrigger = 4, kStatusTick = 8;
constexpr uint32_t kModePause = 1u << 11, kModeNoSync = 1u << 9, kModeUpdate = 1u << 0;
constexpr uint32_t kDone = 2;  // transfer-done flag of the bridge control registers
constexpr uint64_t kBitNsPerByte = 8ull * 1'000'000'000ull;

uint32_t ToGray(uint32_t v) { return (v ^ (v >> 1)) & 0xFFFFFF; }

// The control word carries the transfer length in 32-bit words from bit 8 up (the driver writes it as
// bytes << 6); the low byte holds the transfer's flags.
std::size_t TransferBytes(uint32_t control) { return static_cast<std::size_t>(control >> 8) * 4; }

}  // namespace

MainBoard::MainBoard(std::shared_ptr<ClockModel> clock, uint32_t identity)
    : m_clock(std::move(clock)), m_identity(identity) {
    std::string error;
    OpenStreamPort("null", PortDirection::Output, m_playPort, error);
    OpenStreamPort("null", PortDirection::Input, m_recordPort, error);
}

MainBoard::~MainBoard() {
    StopRealTime();
    SetBusHang(false);
}

void MainBoard::SetHostMemory(HostMemory memory) {
    std::lock_guard<std::mutex> g(m_lock);
    m_hostMemory = std::move(memory);
}

void MainBoard::WaitWhileHung(int space) {
    std::unique_lock<std::mutex> g(m_hangLock);
    auto free = [&] { return !m_hung || (m_hungSpace != -1 && m_hungSpace != space); };
    if (free())
        return;
    ++m_blocked;
    m_hangCv.wait(g, free);
    --m_blocked;
}

void MainBoard::SetBusHang(bool on, int space) {
    {
        std::lock_guard<std::mutex> g(m_hangLock);
        m_hung = on;
        m_hungSpace = space;
    }
    m_hangCv.notify_all();
}

uint32_t MainBoard::LevelRegister(const ByteFifo& fifo, bool ready) const {
    uint32_t v = fifo.Size() >= fifo.Capacity() ? 0x10000u : static_cast<uint32_t>(fifo.Size() / 128);
    return v | (ready ? 0x80000000u : 0);
}

uint32_t MainBoard::Read32(int space, uint32_t offset) {
    WaitWhileHung(space);
    std::lock_guard<std::mutex> g(m_lock);
    if (space == 1) {
        switch (offset) {
        case kBridgeConfig: return m_bridgeConfig;
        case kBridgeRecordAddr: return m_bridgeRecordAddr;
        case kBridgeRecordCtrl: return m_bridgeRecordCtrl;
        case kBridgePlayAddr: return m_bridgePlayAddr;
        case kBridgePlayCtrl:
            if (m_playPending.pending && --m_playPending.readsLeft <= 0) {
                m_playPending.pending = false;
                CompletePlayDma(m_playPending.control, m_playPending.address);
            }
            return m_bridgePlayCtrl;
        default: return 0;
        }
    }
    if (space != 0)
        return 0xFFFFFFFFu;  // nothing decodes it, as on the bus
    switch (offset) {
    case kRegIntEnable: return m_intEnable;
    case kRegDirection: return m_direction;
    case kRegFifoControl: return m_fifoControl;
    case kRegMode: return m_mode;
    case kRegTimeCounter: return m_timeCounter & 0xFFFF;
    case kRegStatus: return (m_status & 0xF) | (m_alarms & 0xC0) | (ToGray(m_byteCounter) << 8);
    case kRegRecordLevel: return LevelRegister(m_recordFifo, m_ready);
    case kRegPlayLevel: return LevelRegister(m_playFifo, m_ready);
    case kRegIdentity: return m_identity;
    case kRegAck: return 0;
    default: return offset < 128 && offset % 4 == 0 ? m_regs[offset / 4] : 0;
    }
}

void MainBoard::Write32(int space, uint32_t offset, uint32_t value) {
    WaitWhileHung(space);
    std::lock_guard<std::mutex> g(m_lock);
    if (space == 1) {
        switch (offset) {
        case kBridgeConfig: m_bridgeConfig = value; break;
        case kBridgeRecordAddr: m_bridgeRecordAddr = value; break;
        case kBridgePlayAddr: m_bridgePlayAddr = value; break;
        case kBridgeRecordCtrl: RecordDma(value); break;
        case kBridgePlayCtrl: PlayDma(value); break;
        default: break;
        }
        return;
    }
    if (space != 0 || offset >= 128 || offset % 4 != 0)
        return;
    m_regs[offset / 4] = value;
    ++m_stats.registerWrites;
    switch (offset) {
    case 0:
    case 4:
    case 8:
    case 12:
        m_clock->Write(offset, value);
        break;
    case kRegIntEnable:
        m_intEnable = value & 0xF;
        m_irqCv.notify_all();
        break;
    case kRegDirection:
        m_direction = value;
        break;
    case kRegFifoControl: {
        const bool recordStarts = value == kFifoRecordRun && m_fifoControl != kFifoRecordRun;
        m_fifoControl = value;
        if (value == kFifoIdle) {
            // Idle resets both FIFOs; arming makes them ready again. What already left the FIFO for the
            // port goes out now, also a last datagram that is not full: the run it belongs to has ended.
            m_playPort->Flush();
            m_playFifo.Clear();
            m_recordFifo.Clear();
            m_ready = false;
            m_playStarved = m_recordFull = false;
            m_playCredit = m_inputCredit = 0;
            m_stamper.Reset();
            m_playDrained = m_playPassed = 0;
        } else if (value == kFifoArm) {
            m_ready = true;
        } else if (recordStarts) {
            m_stepCv.notify_all();
            // The board takes its input from the moment the record FIFO runs; what a network port queued
            // meanwhile is no part of it.
            m_stats.staleInputBytes += m_recordPort->DiscardPending();
        }
        break;
    }
    case kRegMode: {
        m_mode = value;
        uint32_t interval = (value >> 24) & 0xFF;
        bool packetised = !(value & kModeNoSync) && interval != 0;
        m_playPort->SetPacketSize(packetised ? interval + 1 : 0);
        break;
    }
    case kRegAck:
        m_status &= ~(value & 0xF);
        m_irqCv.notify_all();
        break;
    default:
        break;  // 20, 24, 28, 52 (the kernel acknowledge writes the status back), 72: no effect
    }
}

void MainBoard::PlayDma(uint32_t control) {
    if (m_playDmaReads > 0) {
        if (m_playPending.pending)
            ++m_stats.dmaErrors;  // set up again before it was done: the earlier transfer is lost
        m_playPending = PendingDma{true, control, m_bridgePlayAddr, m_playDmaReads};
        m_bridgePlayCtrl = control & ~kDone;
        return;
    }
    CompletePlayDma(control, m_bridgePlayAddr);
}

void MainBoard::CompletePlayDma(uint32_t control, uint32_t address) {
    std::size_t length = TransferBytes(control);
    uint8_t* src = m_hostMemory ? m_hostMemory(address, length) : nullptr;
    if (!src) {
        ++m_stats.dmaErrors;
    } else {
        std::size_t stored = m_playFifo.Push(src, length);
        m_stats.playOverflowBytes += length - stored;
        if (stored)
            m_playStarved = false;
        ++m_stats.dmaBlocks;
        if (m_unthrottled && m_fifoControl == kFifoPlayRun && !(m_mode & kModePause))
            DrainPlay(m_playFifo.Size());
    }
    m_bridgePlayCtrl = control | kDone;
}

void MainBoard::RecordDma(uint32_t control) {
    std::size_t length = TransferBytes(control);
    uint8_t* dst = m_hostMemory ? m_hostMemory(m_bridgeRecordAddr, length) : nullptr;
    if (!dst) {
        ++m_stats.dmaErrors;
    } else {
        std::size_t got = m_recordFifo.Pop(length, [&](const uint8_t* p, std::size_t n) {
            std::memcpy(dst, p, n);
            dst += n;
        });
        std::memset(dst, 0, length - got);
        if (got)
            m_recordFull = false;
        ++m_stats.dmaBlocks;
    }
    m_bridgeRecordCtrl = control | kDone;
}

void MainBoard::DrainPlay(std::size_t bytes) {
    uint64_t num = 0, den = 1;
    m_clock->OutputBitRate(num, den);
    const uint32_t interval = (m_mode >> 24) & 0xFF;
    const bool packetised = !(m_mode & kModeNoSync) && interval != 0;
    m_stamper.Configure((m_mode & kModeUpdate) != 0, packetised ? interval + 1 : 0, num, den);
    auto write = [&](const uint8_t* p, std::size_t len) {
        m_playPassed += len;
        m_playPort->Write(p, len);
    };
    std::size_t n = m_playFifo.Pop(bytes, [&](const uint8_t* p, std::size_t len) { m_stamper.Process(p, len, write); });
    m_playDrained += n;
    m_stats.playedBytes += n;
    // A port that cannot carry the output (a network that refuses it, a broken SRT link) is the output
    // failing: the software hears of it as it hears of an output that ran dry.
    if (m_playPort->TakeFailure()) {
        m_status |= kStatusPlayEmpty;
        ++m_stats.playPortFailures;
    }
    if (m_direction == 1)
        m_byteCounter = (m_byteCounter + static_cast<uint32_t>(n)) & 0xFFFFFF;
}

void MainBoard::Flow(uint64_t ns) {
    if (ns == 0)
        return;
    // Play: drain at the programmed rate, exactly, carrying the fraction of a byte to the next step.
    uint64_t num = 0, den = 1;
    bool playing = m_fifoControl == kFifoPlayRun && !(m_mode & kModePause);
    if (playing && m_unthrottled) {
        DrainPlay(m_playFifo.Size());
    } else if (playing && m_clock->OutputBitRate(num, den) && den != 0) {
        m_playPort->SetTime(m_now + ns);  // the bytes due now leave by the end of this step
        const unsigned __int128 unit = static_cast<unsigned __int128>(den) * kBitNsPerByte;
        // And each byte's own time in the step: the update function may still hold some that left before.
        m_playPort->SetSchedule(ByteSchedule{m_now, m_playCredit, num, unit, m_playDrained - m_playPassed});
        m_playCredit += static_cast<unsigned __int128>(num) * ns;
        auto due = static_cast<std::size_t>(m_playCredit / unit);
        m_playCredit %= unit;
        std::size_t have = m_playFifo.Size();
        DrainPlay(due);
        if (due > have) {
            m_playCredit = 0;  // an empty FIFO sends nothing: the lost time is not made up later
            if (!m_playStarved) {
                m_playStarved = true;
                m_status |= kStatusPlayEmpty;
                ++m_stats.playUnderruns;
            }
        }
    } else {
        m_playCredit = 0;
    }

    // Record: take the input that has arrived, at the input rate when one is set.
    if (m_fifoControl != kFifoRecordRun) {
        m_inputCredit = 0;
        return;
    }
    // A source that can wait gives only what the FIFO has room for: it is never lost, never an overflow.
    const bool waits = m_recordPort->InputWaits();
    const uint64_t inputRate = m_inputRate ? m_inputRate : m_recordPort->InputRate();
    std::size_t want;
    if (inputRate) {
        m_inputCredit += static_cast<unsigned __int128>(inputRate) * ns;
        want = static_cast<std::size_t>(m_inputCredit / kBitNsPerByte);
        m_inputCredit %= kBitNsPerByte;
        if (waits) want = std::min(want, m_recordFifo.Free());
    } else {
        want = m_recordFifo.Free();
    }
    uint8_t chunk[65536];
    while (want > 0) {
        std::size_t got = m_recordPort->Read(chunk, std::min(want, sizeof chunk));
        if (got == 0)
            break;
        want -= got;
        std::size_t stored = m_recordFifo.Push(chunk, got);
        m_stats.recordedBytes += stored;
        if (m_direction == 2)
            m_byteCounter = (m_byteCounter + static_cast<uint32_t>(stored)) & 0xFFFFFF;
        if (stored < got && !m_recordFull) {
            m_recordFull = true;
            m_status |= kStatusRecordFull;
            ++m_stats.recordOverflows;
        }
    }
    if (!inputRate && !waits && m_recordFifo.Free() == 0 && !m_recordFull) {
        m_recordFull = true;
        m_status |= kStatusRecordFull;
        ++m_stats.recordOverflows;
    }
}

void MainBoard::Advance(uint64_t ns) {
    std::unique_lock<std::mutex> g(m_lock);
    const bool virtualTime = !m_realTimeOn;
    while (ns > 0) {
        uint64_t step = std::min(ns, m_nextTick - m_now);
        Flow(step);
        m_now += step;
        ns -= step;
        if (m_now < m_nextTick)
            continue;
        m_nextTick += kTickNs;
        m_timeCounter = (m_timeCounter + 1) & 0xFFFF;
        m_status |= kStatusTick;
        m_irqCv.notify_all();
        if (virtualTime && m_interruptAttached && LineAsserted())
            m_irqCv.wait_for(g, std::chrono::seconds(1), [&] { return !LineAsserted() || !m_interruptAttached; });
    }
}

uint64_t MainBoard::Now() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_now;
}

int64_t MainBoard::RealTimeStep() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_fifoControl == kFifoRecordRun ? kRecordStepNs : kRealTimeStepNs;
}

void MainBoard::RealTimeLoop() {
    // Board time follows the wall clock in steps of RealTimeStep(), to absolute deadlines. The play
    // port's datagrams carry their own times and a pacing port sends each at its time, kPaceLeadNs after
    // its bytes left the FIFO (DatagramPacer), so this thread's own lateness up to that lead does not
    // reach the output and it need not wake for every datagram.
    platform::SetCurrentThreadName("board-clock");
    BecomeTimingThread(10);
    int64_t last = MonotonicNs();
    int64_t offset = last - static_cast<int64_t>(Now());  // wall clock minus board time
    m_paceClock->SetOffset(offset + kPaceLeadNs);
    int64_t deadline = last;
    while (!m_realTimeStop) {
        const int64_t stepNs = RealTimeStep();
        deadline += stepNs;
        {
            // A record that starts (or a stop) ends a long step at once.
            std::unique_lock<std::mutex> g(m_lock);
            m_stepCv.wait_until(
                g, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)), [&] {
                    return m_realTimeStop || (stepNs > kRecordStepNs && m_fifoControl == kFifoRecordRun);
                });
        }
        const int64_t now = MonotonicNs();
        if (now < deadline) deadline = now;
        if (now - deadline > stepNs) deadline = now;  // late by more than a step: start again from now
        const uint64_t ns = static_cast<uint64_t>(now - last);
        last = now;
        // A short stall of this thread (the host busy for some milliseconds) is caught up, so the
        // long-term rate stays exact; a long one (a stopped process, a debugger) is not played out in
        // one burst: board time falls behind the wall clock by what was not played.
        const uint64_t step = std::min<uint64_t>(ns, 200'000'000);
        if (step < ns) {
            offset += static_cast<int64_t>(ns - step);
            m_paceClock->SetOffset(offset + kPaceLeadNs);
        }
        Advance(step);
    }
}

void MainBoard::StartRealTime() {
    std::lock_guard<std::mutex> control(m_realTimeControl);
    if (m_realTime.joinable())
        return;
    m_realTimeStop = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_realTimeOn = true;
        m_paceClock->SetOffset(MonotonicNs() - static_cast<int64_t>(m_now) + kPaceLeadNs);
        m_playPort->SetPaceClock(m_paceClock);
    }
    m_realTime = std::thread([this] { RealTimeLoop(); });
}

void MainBoard::StopRealTime() {
    std::lock_guard<std::mutex> control(m_realTimeControl);
    if (!m_realTime.joinable())
        return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_realTimeStop = true;
    }
    m_stepCv.notify_all();
    m_realTime.join();
    std::lock_guard<std::mutex> g(m_lock);
    m_realTimeOn = false;
    m_playPort->SetPaceClock(nullptr);
}

bool MainBoard::WaitInterrupt(const std::atomic<bool>& stop, int timeoutMs) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_irqCv.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return stop || LineAsserted(); }) &&
           !stop;
}

void MainBoard::SetInterruptAttached(bool attached) {
    std::lock_guard<std::mutex> g(m_lock);
    m_interruptAttached = attached;
    m_irqCv.notify_all();
}

void MainBoard::WakeInterruptWaiters() {
    std::lock_guard<std::mutex> g(m_lock);
    m_irqCv.notify_all();
}

void MainBoard::SetPlayPort(std::unique_ptr<StreamPort> port) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_playPort)
        m_playPort->Flush();
    m_playPort = std::move(port);
    if (m_realTimeOn) m_playPort->SetPaceClock(m_paceClock);
    uint32_t interval = (m_mode >> 24) & 0xFF;
    m_playPort->SetPacketSize(!(m_mode & kModeNoSync) && interval ? interval + 1 : 0);
}

void MainBoard::SetRecordPort(std::unique_ptr<StreamPort> port) {
    std::lock_guard<std::mutex> g(m_lock);
    m_recordPort = std::move(port);
}

int MainBoard::SetPlayPort(const std::string& spec, std::string& error) {
    std::unique_ptr<StreamPort> port;
    if (OpenStreamPort(spec, PortDirection::Output, port, error) != 0)
        return -1;
    SetPlayPort(std::move(port));
    return 0;
}

int MainBoard::SetRecordPort(const std::string& spec, std::string& error) {
    std::unique_ptr<StreamPort> port;
    if (OpenStreamPort(spec, PortDirection::Input, port, error) != 0)
        return -1;
    SetRecordPort(std::move(port));
    return 0;
}

StreamPort::Statistics MainBoard::PortStatistics(PortDirection direction) const {
    std::lock_guard<std::mutex> g(m_lock);
    return (direction == PortDirection::Output ? m_playPort : m_recordPort)->GetStatistics();
}

std::string MainBoard::PortStatusText(PortDirection direction) const {
    std::lock_guard<std::mutex> g(m_lock);
    return (direction == PortDirection::Output ? m_playPort : m_recordPort)->StatusText();
}

void MainBoard::SetInputRate(uint64_t bitsPerSecond) {
    std::lock_guard<std::mutex> g(m_lock);
    m_inputRate = bitsPerSecond;
    m_inputCredit = 0;
}

void MainBoard::SetPlayDmaCompletionReads(int reads) {
    std::lock_guard<std::mutex> g(m_lock);
    m_playDmaReads = reads > 0 ? reads : 0;
}

void MainBoard::SetUnthrottled(bool on) {
    std::lock_guard<std::mutex> g(m_lock);
    m_unthrottled = on;
}

void MainBoard::SetClockAlarms(uint32_t bits) {
    std::lock_guard<std::mutex> g(m_lock);
    m_alarms = bits & 0xC0;
}

void MainBoard::TriggerExternal() {
    std::lock_guard<std::mutex> g(m_lock);
    m_status |= kStatusTrigger;
    m_irqCv.notify_all();
}

MainBoard::Stats MainBoard::GetStats() const {
    std::lock_guard<std::mutex> g(m_lock);
    Stats s = m_stats;
    s.playLevel = m_playFifo.Size();
    s.recordLevel = m_recordFifo.Size();
    s.fifoControl = m_fifoControl;
    s.mode = m_mode;
    s.interruptEnable = m_intEnable;
    s.interruptAttached = m_interruptAttached;
    std::lock_guard<std::mutex> h(m_hangLock);
    s.blockedAccesses = m_blocked;
    return s;
}

}  // namespace hwsim
