#include "orbitrax/engine/CPlayEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/engine/CFileListReader.h"
#include "orbitrax/engine/CNullInserter.h"
#include "orbitrax/engine/CRestamper.h"
#include "platform/Event.h"
#include "platform/FileReader.h"
#include "platform/ThreadName.h"
#include "platform/ThreadPriority.h"

namespace orbitrax {

namespace {

constexpr int kStopped = 1;  // internal: the run state went to 0 while playing
constexpr uint64_t kRamCopyBeforePlayBps = 120'000'000;
constexpr std::size_t kBatchBytes = 64 * 1024;
constexpr std::size_t kFileBufferBytes = 1 << 20;
constexpr uint32_t kFifoPlayRun = 3;  // FIFO control: output running
constexpr int64_t kUnixEpochMjdSeconds = int64_t{40587} * 86400;
constexpr uint32_t kMinTsPacket = 188, kMaxTsPacket = 208;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int64_t LocalUtcOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

int64_t LocalNowSeconds() {
    return static_cast<int64_t>(std::time(nullptr)) + LocalUtcOffsetSeconds() + kUnixEpochMjdSeconds;
}

uint64_t SteadyTenths() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 100) + 1;
}

}  // namespace

// One playback: the TS player or the Non-TS player over the disk file or the RAM copy.
class CPlayEngine::Player {
public:
    explicit Player(CPlayEngine& engine)
        : m_e(engine),
          m_s(engine.m_settings),
          m_card(engine.m_card),
          m_restamper(m_s, [this] { return TimeNow(); }),
          m_inserter(m_s.pattern),
          m_batch(kBatchBytes / 4) {}

    int Play() {
        if (!m_s.fileList.empty()) return PlayFileList();
        if (m_s.PassBytes() == 0) return kPlayFileTooSmall;
        int rc = ChooseSource();
        if (rc != 0) return rc;
        rc = StartPump();
        if (rc != 0) return rc;
        m_restamper.Start(TimeCounter(), HostTenths());
        return m_s.nonTs ? PlayNonTs() : PlayTs();
    }

private:
    bool Running() const { return m_e.m_runState.load() != kPlayStopped; }

    // ---- Source: disk, RAM, or disk while the RAM copy fills ----

    int ChooseSource() {
        if (!m_s.ramMode) {
            Phase(kPhaseDisk);
            return OpenAtStart();
        }
        if (!m_s.ram.buffer) return kPlayNoRamBuffer;
        if (m_s.PassBytes() > m_s.ram.size) return kPlayRangeTooLarge;
        if (!m_e.m_ramReload.load()) {
            m_fromRam = true;
            Phase(kPhaseRam);
            return 0;
        }
        const uint64_t bps = uint64_t{27'000'000} * m_s.playRate.num / std::max<uint32_t>(m_s.playRate.den, 1);
        if (bps > kRamCopyBeforePlayBps) {
            Phase(kPhaseRamCopyFirst);
            int rc = CopyToRam();
            if (rc != 0) return rc;
            m_e.m_ramReload = false;
            m_fromRam = true;
            Phase(kPhaseRam);
            return 0;
        }
        m_copying = true;
        Phase(kPhaseRamCopyWhilePlaying);
        return OpenAtStart();
    }

    int OpenAtStart() {
        if (m_file.Open(m_s.path) < 0) return kPlayFileNotOpen;
        if (!m_file.Seek(static_cast<uint64_t>(m_s.headerOffset) + m_s.startOffset)) return kPlaySeekError;
        return 0;
    }

    // The whole range into RAM before playing, in blocks of the file packet size; held while paused.
    int CopyToRam() {
        int rc = OpenAtStart();
        if (rc != 0) return rc;
        const std::size_t block = m_s.nonTs ? 188 : m_s.filePacketSize;
        const uint64_t total = m_s.PassBytes();
        for (uint64_t done = 0; done < total;) {
            while (m_e.m_runState.load() == kPlayPaused) m_e.m_ramCopyPause->Wait(100);
            if (!Running()) return kStopped;
            const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(block, total - done));
            if (m_file.Read(m_s.ram.buffer + done, n) != static_cast<int64_t>(n)) return kPlayReadError;
            done += n;
            m_e.m_packets = done / block;
        }
        m_file.Close();
        return 0;
    }

    // Up to n bytes at `offset` within the pass; 0 at the end of the file; -1 on a read error.
    long Fetch(uint8_t* dst, uint64_t offset, std::size_t n) {
        if (m_fromRam) {
            std::memcpy(dst, m_s.ram.buffer + offset, n);
            return static_cast<long>(n);
        }
        const long got = static_cast<long>(m_file.Read(dst, n));
        if (got > 0 && m_copying) std::memcpy(m_s.ram.buffer + offset, dst, static_cast<std::size_t>(got));
        return got;
    }

    // A whole range is in the RAM copy: it stays valid for the next playbacks until a reload is asked.
    void CopyComplete() {
        if (!m_copying) return;
        m_copying = false;
        m_e.m_ramReload = false;
    }

    // Back to the start of the range for the next pass; a completed RAM copy is played from now on.
    int Rewind(bool copyComplete) {
        if (m_copying && copyComplete) {
            CopyComplete();
            m_fromRam = true;
            m_file.Close();
            Phase(kPhaseRam);
        }
        if (m_fromRam) return 0;
        return OpenAtStart();
    }

    // The end of the file met inside the range: open it again at the range's start (code 5, and the
    // counters continue as on a later pass), without ending the pass.
    int ReopenAfterEndOfFile(bool nothingRead) {
        if (nothingRead || m_fromRam) return kPlayReadError;
        m_file.Close();
        const int rc = OpenAtStart();
        if (rc != 0) return rc;
        m_firstPass = false;
        const uint64_t passes = ++m_e.m_passes;
        if (m_e.m_sinks.post) m_e.m_sinks.post({EngineEvent::NewPass, static_cast<intptr_t>(passes)});
        return 0;
    }

    void NewPass() {
        m_firstPass = false;
        m_e.m_packets = 0;
        const uint64_t passes = ++m_e.m_passes;
        if (m_e.m_sinks.post) m_e.m_sinks.post({EngineEvent::NewPass, static_cast<intptr_t>(passes)});
    }

    // ---- TS player ----

    int PlayTs() {
        const std::size_t fileSize = m_s.filePacketSize;
        const std::size_t outSize = m_s.outputPacketSize;
        std::vector<uint8_t> packet(std::max(fileSize, outSize) + 4, 0xFF);
        std::vector<uint8_t> null(outSize);
        const uint64_t count = m_s.count;
        uint64_t index = 0;
        bool wrapped = false;  // the file was just opened again at the range's start
        while (Running()) {
            std::fill(packet.begin() + fileSize, packet.end(), 0xFF);
            long got = Fetch(packet.data(), index * fileSize, fileSize);
            if (got < 0) return kPlayReadError;
            if (static_cast<std::size_t>(got) < fileSize) {
                // The file has become shorter than its range: it is read again from the range's start
                // and the pass goes on counting, so the range keeps its length (a RAM copy being filled
                // holds what was sent). A file that yields nothing even there is a read error.
                int rc = ReopenAfterEndOfFile(wrapped || index == 0);
                if (rc != 0) return rc;
                wrapped = true;
                continue;
            }
            wrapped = false;
            if (m_s.update) {
                if (packet[0] != 0x47) return kPlaySyncByteError;
                if (m_restamper.Restamp(std::span<uint8_t>(packet.data(), packet.size()), static_cast<int64_t>(index),
                                        m_firstPass) != 0)
                    return kPlayUpdateError;
            }
            int rc = Emit(packet.data(), outSize);
            if (rc != 0) return rc;
            if (m_s.insertion) {
                for (uint32_t k = m_inserter.NullsAfterPacket(); k > 0; --k) {
                    MakeNullPacket(null, std::span<const uint8_t>(packet.data(), outSize));
                    rc = Emit(null.data(), outSize);
                    if (rc != 0) return rc;
                }
            }
            m_e.m_packets = ++index;
            if (index >= count) {
                if (!m_s.loop) {
                    CopyComplete();
                    return Finish(std::span<const uint8_t>(packet.data(), outSize));
                }
                rc = Rewind(true);
                if (rc != 0) return rc;
                index = 0;
                NewPass();
            }
        }
        return kStopped;
    }

    // ---- Non-TS player: the byte range as one gapless stream ----

    int PlayNonTs() {
        std::vector<uint8_t> out(4096);
        uint64_t offset = 0;
        const uint64_t count = m_s.count;
        std::size_t have = 0;
        bool wrapped = false;
        while (Running()) {
            // 47 words from disk, 1024 from RAM (once the copy is complete).
            const std::size_t block = m_fromRam ? 4096 : 188;
            const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(block - have, count - offset));
            long got = Fetch(out.data() + have, offset, want);
            if (got < 0) return kPlayReadError;
            have += static_cast<std::size_t>(got);
            offset += static_cast<uint64_t>(got);
            m_e.m_packets = offset;
            if (offset < count && static_cast<std::size_t>(got) < want) {
                // As for TS: the shortened file goes on from the range's start.
                int rc = ReopenAfterEndOfFile((wrapped && got == 0) || offset == 0);
                if (rc != 0) return rc;
                wrapped = true;
                continue;
            }
            if (got > 0) wrapped = false;
            if (offset >= count) {
                if (!m_s.loop) {
                    CopyComplete();
                    int rc = Emit(out.data(), have);
                    return rc != 0 ? rc : Finish({});
                }
                int rc = Rewind(true);
                if (rc != 0) return rc;
                offset = 0;
                NewPass();
                if (have < block) continue;  // the next pass completes this block
            }
            int rc = Emit(out.data(), have);
            if (rc != 0) return rc;
            have = 0;
        }
        return kStopped;
    }

    // ---- File-list player: the list's files as one stream, in 4096-byte blocks, until stopped ----

    int PlayFileList() {
        CFileListReader reader(m_s.fileList);
        reader.onWrap = [this] { NewPass(); };
        int rc = reader.Open(m_s.fileListStart);
        PublishListPosition(reader.Position());
        if (rc != 0) return rc;
        rc = StartPump();
        if (rc != 0) return rc;
        Phase(kPhaseDisk);
        uint8_t block[kiva::kBlockBytes];
        while (Running()) {
            const long got = reader.Read(block, sizeof block);
            if (got < 0) return static_cast<int>(got);
            PublishListPosition(reader.Position());
            rc = Emit(block, sizeof block);
            if (rc != 0) return rc;
            m_e.m_packets += sizeof block;
        }
        return kStopped;
    }

    void PublishListPosition(FileListPosition at) {
        std::lock_guard<std::mutex> g(m_e.m_listLock);
        m_e.m_listPosition = at;
    }

    // ---- Output ----

    int StartPump() {
        for (int i = 0; i < m_e.m_timings.pumpWaitPolls && m_card.PumpRunning(PumpDirection::Play); ++i)
            SleepMs(m_e.m_timings.pumpWaitMs);
        if (m_card.PumpRunning(PumpDirection::Play)) return kPlayCannotStart;
        return m_card.StartPump(PumpDirection::Play) < 0 ? kPlayCannotStart : 0;
    }

    uint8_t* BatchBytes() { return reinterpret_cast<uint8_t*>(m_batch.data()); }

    int Emit(const uint8_t* p, std::size_t n) {
        while (n > 0) {
            const std::size_t take = std::min(n, kBatchBytes - m_batchFill);
            std::memcpy(BatchBytes() + m_batchFill, p, take);
            m_batchFill += take;
            p += take;
            n -= take;
            if (m_batchFill == kBatchBytes) {
                int rc = Flush();
                if (rc != 0) return rc;
            }
        }
        return 0;
    }

    // Hands the batch to the pump; a partial last word is completed with 0xFF.
    int Flush() {
        if (m_batchFill == 0) return 0;
        while (m_batchFill % 4) BatchBytes()[m_batchFill++] = 0xFF;
        const int rc = m_card.WriteWords(m_batch.data(), m_batchFill / 4);
        m_bytesSent += m_batchFill;
        m_batchFill = 0;
        if (rc != 0) return Running() ? kPlayOutputError : kStopped;
        return 0;
    }

    // The end of a range without loop. The pump sends only whole 4096-byte blocks, so the tail is
    // completed up to a block boundary (and one block more, which the level register's 128-byte units
    // may hide): for TS with whole null packets of the output size, so that a receiver never meets bytes
    // that are no packet; for Non TS with 0xFF. Then the board's FIFO is left to empty before the pump
    // stops, for at most the time its content takes at the programmed rate (a board without an output
    // clock never empties it): past that the playback ends with an output error.
    int Finish(std::span<const uint8_t> lastPacket) {
        m_e.m_draining = true;
        int rc = lastPacket.empty() ? StuffWithFF() : StuffWithNullPackets(lastPacket);
        if (rc == 0) rc = Flush();
        if (rc != 0) return rc;
        // A range shorter than the pump's prefill never starts the output by itself: once the pump has
        // armed the FIFO and queued data, the output is started here. The end is an empty FIFO after the
        // pump has handed every block over (asked first, so that no block is still on its way in); a board
        // that drains faster than it is fed may never be seen holding anything.
        using Clock = std::chrono::steady_clock;
        uint32_t lowest = UINT32_MAX;
        Clock::time_point deadline{};
        while (Running()) {
            const bool handedOver = m_card.PlayPumpDrained();
            uint32_t level = 0, control = 0;
            if (m_card.ReadRegister(kiva::kBoardSpace, kiva::kRegPlayLevel, level) < 0 ||
                m_card.ReadRegister(kiva::kBoardSpace, kiva::kRegFifoControl, control) < 0)
                break;
            level &= 0x1FFFFu;
            const bool isEmpty = level == 0;
            if (!isEmpty && control != kFifoPlayRun)
                m_card.WriteRegister(kiva::kBoardSpace, kiva::kRegFifoControl, kFifoPlayRun);
            if (handedOver && isEmpty)
                break;
            // Each step down of the level (and every moment of a pause) gives the rest its time again.
            const auto now = Clock::now();
            if (level < lowest || m_e.m_runState.load() == kPlayPaused || deadline == Clock::time_point{}) {
                lowest = std::min(lowest, level);
                deadline = now + DrainAllowance(level);
            } else if (now > deadline) {
                return kPlayOutputError;
            }
            SleepMs(m_e.m_timings.drainPollMs);
        }
        return Running() ? kPlayEnded : kStopped;
    }

    // Twice the time the FIFO's content (the level in 128-byte units, or the whole 8 MiB when full) and the
    // pump's queue take at the play rate, and the grace of the timings on top.
    std::chrono::milliseconds DrainAllowance(uint32_t level) const {
        const uint64_t fifoBytes = level >= 0x10000u ? uint64_t{8} << 20 : uint64_t{level} * 128;
        const uint64_t bytes = fifoBytes + kBatchBytes + 2 * kiva::kBlockBytes;
        const uint64_t num = std::max<uint32_t>(m_s.playRate.num, 1), den = std::max<uint32_t>(m_s.playRate.den, 1);
        const uint64_t ms = bytes * 8 * den * 1000 / (uint64_t{27'000'000} * num);
        return std::chrono::milliseconds(2 * ms + static_cast<uint64_t>(m_e.m_timings.drainGraceMs));
    }

    uint64_t Queued() const { return m_bytesSent + m_batchFill; }

    std::size_t TailBytes() const {
        return (kiva::kBlockBytes - Queued() % kiva::kBlockBytes) % kiva::kBlockBytes + kiva::kBlockBytes;
    }

    int StuffWithFF() {
        std::vector<uint8_t> stuffing(TailBytes(), 0xFF);
        return Emit(stuffing.data(), stuffing.size());
    }

    // Null packets until a block boundary falls on a packet boundary, at least one block on.
    int StuffWithNullPackets(std::span<const uint8_t> lastPacket) {
        std::vector<uint8_t> null(lastPacket.size());
        MakeNullPacket(null, lastPacket);
        const uint64_t target = Queued() + TailBytes();
        while (Queued() < target || Queued() % kiva::kBlockBytes != 0) {
            const int rc = Emit(null.data(), null.size());
            if (rc != 0) return rc;
        }
        return 0;
    }

    // ---- Time tables ----

    uint16_t TimeCounter() {
        uint32_t v = 0;
        m_card.ReadRegister(kiva::kBoardSpace, kiva::kRegTimeCounter, v);
        return static_cast<uint16_t>(v);
    }

    TimeInputs TimeNow() {
        TimeInputs in;
        in.timeCounter = TimeCounter();
        in.bytesSent = m_bytesSent + m_batchFill;
        in.rate = m_s.playRate;
        in.nowSeconds = m_e.m_sinks.nowSeconds ? m_e.m_sinks.nowSeconds() : LocalNowSeconds();
        in.utcOffsetSeconds = m_e.m_sinks.utcOffsetSeconds ? m_e.m_sinks.utcOffsetSeconds() : LocalUtcOffsetSeconds();
        in.hostTenths = HostTenths();
        return in;
    }

    uint64_t HostTenths() const { return m_e.m_sinks.hostTenths ? m_e.m_sinks.hostTenths() : SteadyTenths(); }

    void Phase(int phase) {
        if (m_e.m_sinks.post) m_e.m_sinks.post({EngineEvent::Phase, phase});
    }

    CPlayEngine& m_e;
    const PlaySettings& m_s;
    CCardLibrary& m_card;
    CRestamper m_restamper;
    CNullInserter m_inserter;
    platform::FileReader m_file{kFileBufferBytes};
    bool m_fromRam = false;
    bool m_copying = false;
    bool m_firstPass = true;
    std::vector<uint32_t> m_batch;
    std::size_t m_batchFill = 0;
    uint64_t m_bytesSent = 0;
};

CPlayEngine::CPlayEngine(CCardLibrary& card, PlayEngineSinks sinks, PlayEngineTimings timings)
    : m_card(card), m_sinks(std::move(sinks)), m_timings(timings) {
    m_ramCopyPause = platform::Event::Create("KivaPlayRamCopyPause", platform::Event::Reset::Manual, true);
    m_pauseEvent = platform::Event::Create("kivaPause", platform::Event::Reset::Auto, false);
}

CPlayEngine::~CPlayEngine() {
    Stop();
    if (m_thread.joinable()) m_thread.join();
    for (auto& t : m_leaving) t.first.join();
}

bool CPlayEngine::Playing() const { return !m_finished.load(); }

FileListPosition CPlayEngine::FileListPlayPosition() const {
    std::lock_guard<std::mutex> g(m_listLock);
    return m_listPosition;
}

void CPlayEngine::Reap() {
    // A thread whose end message is still being sent is not waited for: the window's thread that handles
    // the message may be the one starting this playback.
    if (m_thread.joinable()) {
        if (m_exited && !m_exited->load())
            m_leaving.emplace_back(std::move(m_thread), m_exited);
        else
            m_thread.join();
    }
    std::erase_if(m_leaving, [](auto& t) {
        if (!t.second->load()) return false;
        t.first.join();
        return true;
    });
}

int CPlayEngine::Start(PlaySettings settings) {
    std::lock_guard<std::mutex> g(m_startStop);
    if (Playing()) return kPlayCannotStart;
    Reap();
    // Packet buffers are sized from these: a size no TS has is refused before anything is allocated.
    auto tsSize = [](uint32_t n) { return n >= kMinTsPacket && n <= kMaxTsPacket; };
    if (!settings.nonTs && (!tsSize(settings.filePacketSize) || !tsSize(settings.outputPacketSize)))
        return kPlayCannotStart;
    if (settings.update && settings.sttUpdate && settings.timePacketMode == TimePacketMode::User &&
        !UserTimeFitsStt(settings.userStartSeconds))
        return kPlayUpdateError;
    if (settings.ramMode) {
        if (!settings.ram.buffer) return kPlayNoRamBuffer;
        if (settings.PassBytes() > settings.ram.size) return kPlayRangeTooLarge;
    }
    m_settings = std::move(settings);
    m_fileListPlay = !m_settings.fileList.empty();
    m_listPosition = m_settings.fileListStart;
    m_ramReload = m_settings.ram.reload || !m_settings.ramMode;
    m_passes = 0;
    m_packets = 0;
    m_lastResult = 0;
    m_draining = false;
    m_card.SetPause(false);
    m_ramCopyPause->Set();
    m_runState = kPlayRunning;
    m_finished = false;
    auto exited = std::make_shared<std::atomic<bool>>(false);
    m_exited = exited;
    m_thread = std::thread([this, exited] {
        platform::SetCurrentThreadName("play");
        Run();
        exited->store(true);
    });
    return 0;
}

void CPlayEngine::Run() {
    int rc = 0;
    {
        Player player(*this);
        rc = player.Play();
    }
    m_card.StopPump(PumpDirection::Play);
    if (rc == kStopped) {
        // Stopped by the user: what is still queued on the board is not sent.
        m_card.WriteRegister(kiva::kBoardSpace, kiva::kRegFifoControl, 0);
        rc = 0;
    }
    m_lastResult = rc;
    {
        // A pause that came while the thread was ending must not outlive it: its bit would hold the
        // board paused with nothing playing.
        std::lock_guard<std::mutex> g(m_stateLock);
        if (m_runState.exchange(kPlayStopped) == kPlayPaused) m_card.SetPause(false);
        m_finished = true;
    }
    // Sent last: the window's reaction stops the playback, which must find the thread done.
    if (rc != 0 && m_sinks.send) m_sinks.send({EngineEvent::RunEnded, rc});
}

int CPlayEngine::Stop() {
    std::lock_guard<std::mutex> g(m_startStop);
    if (m_runState.load() == kPlayPaused) {
        m_card.SetPause(false);
        m_ramCopyPause->Set();
    }
    m_runState = kPlayStopped;
    if (!m_finished.load()) m_card.StopPump(PumpDirection::Play);  // a writer blocked on a full FIFO returns
    while (!m_finished.load()) SleepMs(std::min(m_timings.stopPollMs, 10));
    // The thread may still be inside its own code-4 message, whose handler may be this call: it is
    // joined at the next start or at the end.
    return 0;
}

int CPlayEngine::Pause() {
    std::lock_guard<std::mutex> g(m_startStop);
    std::lock_guard<std::mutex> ordered(m_stateLock);
    const int state = m_finished.load() ? kPlayStopped : m_runState.load();
    if (state == kPlayRunning) {
        m_card.SetPause(true);
        m_runState = kPlayPaused;
        m_card.SetPumpPriority(PumpDirection::Play, platform::ThreadPriority::Idle);
        m_ramCopyPause->ResetEvent();
    } else if (state == kPlayPaused) {
        m_card.SetPause(false);
        m_runState = kPlayRunning;
        m_ramCopyPause->Set();
        if (m_pauseEvent) m_pauseEvent->Set();
        m_card.SetPumpPriority(PumpDirection::Play, platform::ThreadPriority::Highest);
    }
    return m_runState.load();
}

}  // namespace orbitrax
