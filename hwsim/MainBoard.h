#pragma once
// The simulated main I/O board: its registers (address space 0), the PCI bridge's DMA registers (address
// space 1), the 8 MiB play and record FIFOs, the interrupt line, the rate tick, and the stream ports its
// play output leaves by and its record input arrives from.
//
// Board time moves only through Advance(): in virtual time the caller advances it (a test of minutes of
// playout takes milliseconds, and byte counts are exact); in real time a board thread advances it by the
// elapsed wall-clock time every 20 ms (5 ms while recording), and a paced play port sends each datagram
// at its own time on the wall clock, a fixed lead after its bytes left the FIFO. In virtual time, a rate
// tick whose interrupt is enabled waits (in real time, bounded) until the driver's handler has
// acknowledged it, so that every tick is seen by the handler as it would be on the instrument.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "hwsim/ByteFifo.h"
#include "hwsim/ClockModel.h"
#include "hwsim/PlayStamper.h"
#include "hwsim/StreamPort.h"

namespace hwsim {

class MainBoard {
public:
    static constexpr std::size_t kFifoSize = 8u << 20;
    static constexpr uint64_t kTickNs = 100'000'000;  // the rate tick: a tenth of a second
    // Real time: the clock thread's step (shorter while the record FIFO runs, so that a network input
    // is taken in before the socket's queue fills), and how long after its bytes left the FIFO a paced
    // port sends a datagram (more than a step, with room for the clock thread to be late).
    static constexpr int64_t kRealTimeStepNs = 20'000'000;
    static constexpr int64_t kRecordStepNs = 5'000'000;
    static constexpr int64_t kPaceLeadNs = 30'000'000;

    // Resolves a bus address of locked host memory (nullptr when the range is not locked).
    using HostMemory = std::function<uint8_t*(uint64_t busAddress, std::size_t size)>;

    // identity: the value of offset 68 (bits 0-2 hardware version, bits 16-23 code version).
    MainBoard(std::shared_ptr<ClockModel> clock, uint32_t identity);
    ~MainBoard();
    MainBoard(const MainBoard&) = delete;
    MainBoard& operator=(const MainBoard&) = delete;

    void SetHostMemory(HostMemory memory);

    uint32_t Read32(int space, uint32_t offset);
    void Write32(int space, uint32_t offset, uint32_t value);

    // Ports (a board starts with "null" for both). The string forms take a port string (StreamPort.h):
    // 0, or -1 with the reason in `error` and the port left as it was.
    void SetPlayPort(std::unique_ptr<StreamPort> port);
    void SetRecordPort(std::unique_ptr<StreamPort> port);
    int SetPlayPort(const std::string& spec, std::string& error);
    int SetRecordPort(const std::string& spec, std::string& error);
    // What the port of one direction has counted (lost and reordered RTP datagrams, SRT statistics), and
    // the short text to show beside the measured rate ("" when it has nothing to say).
    StreamPort::Statistics PortStatistics(PortDirection direction) const;
    std::string PortStatusText(PortDirection direction) const;
    // The rate at which record input arrives, bit/s, for sources that do not pace themselves (file,
    // pipe); 0 takes whatever has arrived, as far as the FIFO has room.
    void SetInputRate(uint64_t bitsPerSecond);
    // The play FIFO drains as fast as it is filled (throughput measurements).
    void SetUnthrottled(bool on);
    // A play DMA transfer takes its data from host memory only when it completes, after this many reads
    // of the bridge's play control register (0: at once, when it is set up). A transfer set up again
    // before the previous one is done aborts that one (counted in dmaErrors).
    void SetPlayDmaCompletionReads(int reads);

    // Outside conditions.
    void SetClockAlarms(uint32_t bits);  // bits 6 and 7 of the status: the clock is not locked
    void TriggerExternal();               // an edge on the external trigger input
    // Accesses of address space `space` (-1: every space) block until released: a hung board.
    void SetBusHang(bool on, int space = -1);

    // Board time.
    void Advance(uint64_t ns);
    uint64_t Now() const;
    void StartRealTime();  // a thread advances board time with the wall clock
    void StopRealTime();

    // The interrupt line: asserted while a status bit is set whose source is enabled.
    // Waits up to timeoutMs for it (or for `stop`); true when asserted.
    bool WaitInterrupt(const std::atomic<bool>& stop, int timeoutMs);
    void SetInterruptAttached(bool attached);
    void WakeInterruptWaiters();

    struct Stats {
        uint64_t playedBytes = 0;        // left by the play port
        uint64_t recordedBytes = 0;      // taken in from the record port
        uint64_t playUnderruns = 0;      // times the running play FIFO ran dry
        uint64_t recordOverflows = 0;    // times the record FIFO was full
        uint64_t staleInputBytes = 0;    // queued by the record port before the record FIFO ran, dropped
        uint64_t playOverflowBytes = 0;  // DMA bytes that did not fit the play FIFO
        uint64_t playPortFailures = 0;   // times the play port failed (reported as the play FIFO running dry)
        uint64_t dmaErrors = 0;          // transfers to or from memory that was not locked
        uint64_t dmaBlocks = 0;          // transfers done, both directions
        uint64_t registerWrites = 0;     // writes to address space 0
        int blockedAccesses = 0;         // register accesses held by a hang right now
        std::size_t playLevel = 0;
        std::size_t recordLevel = 0;
        uint32_t fifoControl = 0;
        uint32_t mode = 0;
        uint32_t interruptEnable = 0;
        bool interruptAttached = false;
    };
    Stats GetStats() const;

private:
    void Flow(uint64_t ns);  // moves stream data for `ns` of board time (lock held)
    void DrainPlay(std::size_t bytes);
    void PlayDma(uint32_t control);
    void CompletePlayDma(uint32_t control, uint32_t address);
    void RecordDma(uint32_t control);
    bool LineAsserted() const { return (m_status & m_intEnable & 0xF) != 0; }
    uint32_t LevelRegister(const ByteFifo& fifo, bool ready) const;
    void WaitWhileHung(int space);
    void RealTimeLoop();
    int64_t RealTimeStep() const;

    std::shared_ptr<ClockModel> m_clock;
    uint32_t m_identity;
    HostMemory m_hostMemory;

    mutable std::mutex m_lock;
    std::condition_variable m_irqCv;
    uint32_t m_regs[32] = {};  // plain stored values of space 0
    uint32_t m_intEnable = 0;
    uint32_t m_status = 0;  // latched bits 0..3
    uint32_t m_alarms = 0;
    uint32_t m_direction = 0;
    uint32_t m_fifoControl = 0;
    uint32_t m_mode = 0;
    uint32_t m_timeCounter = 0;
    uint32_t m_byteCounter = 0;  // 24 bits, binary
    bool m_ready = false;
    bool m_playStarved = false;
    bool m_recordFull = false;
    bool m_unthrottled = false;
    bool m_interruptAttached = false;
    ByteFifo m_playFifo{kFifoSize};
    PlayStamper m_stamper;  // the update function on the way out
    ByteFifo m_recordFifo{kFifoSize};
    unsigned __int128 m_playCredit = 0;   // bit-nanoseconds not yet turned into whole bytes
    uint64_t m_playDrained = 0, m_playPassed = 0;  // since the reset: out of the FIFO, on to the port
    unsigned __int128 m_inputCredit = 0;
    uint64_t m_inputRate = 0;
    std::unique_ptr<StreamPort> m_playPort;
    std::unique_ptr<StreamPort> m_recordPort;

    uint32_t m_bridgeConfig = 0x02b00007;
    uint32_t m_bridgeRecordAddr = 0, m_bridgeRecordCtrl = 2, m_bridgePlayAddr = 0, m_bridgePlayCtrl = 2;
    int m_playDmaReads = 0;
    struct PendingDma {
        bool pending = false;
        uint32_t control = 0, address = 0;
        int readsLeft = 0;
    } m_playPending;

    uint64_t m_now = 0;
    uint64_t m_nextTick = kTickNs;
    Stats m_stats;

    mutable std::mutex m_hangLock;
    std::condition_variable m_hangCv;
    bool m_hung = false;
    int m_hungSpace = -1;
    int m_blocked = 0;

    // The clock thread. Advance() tells real from virtual time by m_realTimeOn (under m_lock), never by
    // the thread object, which StartRealTime() is still writing while the new thread runs.
    std::mutex m_realTimeControl;  // serialises StartRealTime() and StopRealTime()
    bool m_realTimeOn = false;
    std::atomic<bool> m_realTimeStop{false};
    std::condition_variable m_stepCv;  // ends the clock thread's step early (with m_lock)
    std::thread m_realTime;
    std::shared_ptr<PaceClock> m_paceClock = std::make_shared<PaceClock>();
};

}  // namespace hwsim
