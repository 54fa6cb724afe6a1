#include "orbitrax/engine/CInputMonitor.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "orbitrax/analysis/TsProbe.h"
#include "orbitrax/engine/CRecordSource.h"
#include "orbitrax/engine/WindowMessages.h"

namespace orbitrax {

namespace {

constexpr std::size_t kBlock = 4096;
constexpr std::size_t kMtmccSearchBytes = 88128;  // what the probe's M-TMCC search reads
constexpr std::size_t kIsdbtUnits = 30000;        // what its ISDB-T test reads at most
constexpr int kMaxNoSync = 3;

}  // namespace

CInputMonitor::CInputMonitor(CRecordSource& source, std::atomic<int>& state, std::function<void(platform::Message)> post)
    : m_source(source), m_state(state), m_post(std::move(post)) {}

bool CInputMonitor::Interrupted() const {
    const int s = m_state.load();
    return s == kMonitorRestart || s == kMonitorCapture || s == kMonitorStop;
}

bool CInputMonitor::Read(uint8_t* block) { return m_source.ReadBlock(block) == static_cast<int>(kBlock); }

bool CInputMonitor::Detect(const uint8_t* block, uint32_t& packetSize, std::size_t& offset) {
    uint16_t size = 0;
    const int at = analysis::DetectPacketSizeInBlock(block, kBlock, &size);
    if (at < 0) return false;
    packetSize = size;
    offset = static_cast<std::size_t>(at);
    return true;
}

// The probe reads files: the units collected from the input go into an anonymous memory file and the
// probe reads that, so the live input is judged by exactly the tests a file is.
ts::StreamType CInputMonitor::ProbeAribForm(const std::vector<uint8_t>& units, uint32_t) {
    const int fd = ::memfd_create("orbitrax-live-input", MFD_CLOEXEC);
    if (fd < 0) return ts::StreamType::Arib;
    std::size_t done = 0;
    while (done < units.size()) {
        const ssize_t n = ::write(fd, units.data() + done, units.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    analysis::AnalysisSummary summary;
    analysis::IsdbtInfo isdbt;
    const auto result = analysis::ProbeFile("/proc/self/fd/" + std::to_string(fd), true, true, summary, isdbt);
    ::close(fd);
    switch (result.code) {
        case analysis::kProbeMtmcc: return ts::StreamType::MTmcc;
        case analysis::kProbeStmcc: return ts::StreamType::STmcc;
        case analysis::kProbeIsdbt: return ts::StreamType::IsdbT;
        default: return ts::StreamType::Arib;
    }
}

void CInputMonitor::SetFacts(const InputFacts& facts) {
    std::lock_guard<std::mutex> g(m_lock);
    m_facts = facts;
}

InputFacts CInputMonitor::Facts() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_facts;
}

InputTables CInputMonitor::Tables() const {
    std::lock_guard<std::mutex> g(m_lock);
    return {m_tables.Entries(), m_tables.Programs(), m_live.CurrentPhase()};
}

int CInputMonitor::Run(ts::StreamType standard) {
    if (Interrupted()) return m_state.load();
    while (!m_source.Running() && m_source.Start() < 0) {
        if (Interrupted()) return m_state.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::vector<uint8_t> block(kBlock);
    std::vector<uint8_t> pending;  // bytes read, not yet cut into units
    std::size_t cursor = 0;
    for (;;) {  // one detection and what follows it
        int resync = kMonitorResync;
        m_state.compare_exchange_strong(resync, kMonitorRunning);
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_facts = InputFacts{false, 0, standard, 0, m_detections};
        }
        uint32_t size = 0;
        std::size_t offset = 0;
        for (;;) {
            if (Interrupted()) return m_state.load();
            if (!Read(block.data())) return m_state.load();
            if (Detect(block.data(), size, offset)) break;
            // Nothing that looks like packets yet; the modulator hears that the input is no ISDB-T.
            m_post(ModulatorChannelMessage{ModulatorChannel::Forward, 0}.ToMessage());
        }
        ++m_detections;
        pending.assign(block.begin() + static_cast<std::ptrdiff_t>(offset), block.end());
        cursor = 0;
        // The next unit into `unit` (a pointer into pending), reading blocks as needed.
        auto next = [&](const uint8_t*& unit) -> bool {
            while (pending.size() - cursor < size) {
                if (Interrupted() || m_state.load() == kMonitorResync || !Read(block.data())) return false;
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(cursor));
                cursor = 0;
                pending.insert(pending.end(), block.begin(), block.end());
            }
            unit = pending.data() + cursor;
            cursor += size;
            return true;
        };

        ts::StreamType type = standard;
        std::vector<uint8_t> collected;
        if (standard == ts::StreamType::Arib) {
            const std::size_t want = size == 204 ? kIsdbtUnits : kMtmccSearchBytes / size + 12;
            collected.reserve(want * size);
            const uint8_t* unit = nullptr;
            for (std::size_t i = 0; i < want; ++i) {
                if (!next(unit)) break;
                collected.insert(collected.end(), unit, unit + size);
            }
            if (collected.size() < want * size) {
                if (m_state.load() == kMonitorResync) continue;
                return m_state.load();
            }
            type = ProbeAribForm(collected, size);
            m_post(ModulatorChannelMessage{ModulatorChannel::Forward, type == ts::StreamType::IsdbT ? 1 : 0}.ToMessage());
        }
        const bool analyse = type != ts::StreamType::MTmcc;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_facts = InputFacts{true, size, type, 0, m_detections};
            if (analyse) m_live.Begin(ts::IsStandard(type) ? type : ts::StreamType::Arib);
        }
        int noSync = 0;
        bool lost = false;
        auto take = [&](const uint8_t* unit) {
            // M-TMCC units begin with the frame's TMCC bytes, not a sync byte: only the state ends it.
            noSync = unit[0] == 0x47 || !analyse ? 0 : noSync + 1;
            if (noSync > kMaxNoSync) {
                lost = true;
                return;
            }
            std::lock_guard<std::mutex> g(m_lock);
            ++m_facts.packets;
            if (analyse && unit[0] == 0x47) m_live.Feed({unit, size});
        };
        for (std::size_t at = 0; at + size <= collected.size() && !lost; at += size) take(collected.data() + at);
        collected = {};
        const uint8_t* unit = nullptr;
        while (!lost) {
            if (!next(unit)) break;
            take(unit);
        }
        if (lost) continue;  // the sync is gone: detect again
        if (m_state.load() == kMonitorResync) continue;
        return m_state.load();
    }
}

}  // namespace orbitrax
