#include "orbitrax/engine/CInputMonitor.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "orbitrax/analysis/TmccDecode.h"
#include "orbitrax/analysis/TsProbe.h"
#include "orbitrax/engine/CRecordSource.h"
#include "orbitrax/engine/WindowMessages.h"

namespace orbitrax {

namespace {

constexpr std::size_t kBlock = 4096;
constexpr std::size_t kMtmccSearchBytes = 88128;  // what the probe's M-TMCC search reads
constexpr std::size_t kIsdbtUnits = 30000;        // what its ISDB-T test reads at most
constexpr int kMaxNoSync = 3;

// The M-TMCC frame is 48 units. The first bytes of units 0 and 1 are the frame sync 0x1B 0x95, those of
// units 10 and 11 are 0xA3 0x40 in the first frame of a super-frame (8 frames), and those of units 2 to 9
// carry eight bytes of the TMCC information, so that a super-frame carries 64 of them (ARIB STD-B20).
constexpr std::size_t kMtmccMarkUnits = 12;
constexpr std::size_t kMtmccSearchTries = 432;  // 88,128 bytes of 204-byte units
constexpr std::size_t kMtmccToNextSuperFrame = 8 * 48 - kMtmccMarkUnits;
constexpr int kMtmccFrames = 8;
constexpr std::size_t kMtmccLeadUnits = 2, kMtmccTmccUnits = 8, kMtmccTailUnits = 38;

constexpr std::size_t kStmccRecord = 188;  // the S-TMCC record follows the TS packet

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

bool CInputMonitor::NextUnit(const uint8_t*& unit) {
    while (m_pending.size() - m_cursor < m_unitSize) {
        if (Interrupted() || m_state.load() == kMonitorResync || !Read(m_block.data())) return false;
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_cursor));
        m_cursor = 0;
        m_pending.insert(m_pending.end(), m_block.begin(), m_block.end());
    }
    unit = m_pending.data() + m_cursor;
    m_cursor += m_unitSize;
    return true;
}

bool CInputMonitor::SkipUnits(std::size_t count) {
    const uint8_t* unit = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (!NextUnit(unit)) return false;
    }
    CountUnits(count);
    return true;
}

void CInputMonitor::CountUnits(uint64_t units) {
    std::lock_guard<std::mutex> g(m_lock);
    m_facts.packets += units;
}

// The probe reads files: the units collected from the input go into an anonymous memory file and the
// probe reads that, so the live input is judged by exactly the tests a file is.
CInputMonitor::AribForm CInputMonitor::ProbeAribForm(const std::vector<uint8_t>& units) {
    AribForm form;
    const int fd = ::memfd_create("orbitrax-live-input", MFD_CLOEXEC);
    if (fd < 0) return form;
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
        case analysis::kProbeMtmcc:
            form.type = ts::StreamType::MTmcc;
            break;
        case analysis::kProbeStmcc:
            form.type = ts::StreamType::STmcc;
            form.stmccPeriod = result.stmccPeriod;
            break;
        case analysis::kProbeIsdbt:
            form.type = ts::StreamType::IsdbT;
            form.iipPid = isdbt.iipPid;
            break;
        default:
            break;
    }
    return form;
}

// The search looks for the pattern that opens a super-frame; the information is then taken from the
// super-frame after it, and the search begins again where that one ends.
bool CInputMonitor::FollowMtmcc() {
    for (;;) {
        uint8_t first[kMtmccMarkUnits];  // first bytes of the last units read
        std::size_t have = 0, tries = 0;
        for (;;) {
            const uint8_t* unit = nullptr;
            if (!NextUnit(unit)) return false;
            CountUnits(1);
            if (have == kMtmccMarkUnits) std::memmove(first, first + 1, --have);
            first[have++] = unit[0];
            if (have < kMtmccMarkUnits) continue;
            if (first[0] == 0x1B && first[1] == 0x95 && first[10] == 0xA3 && first[11] == 0x40) break;
            if (++tries >= kMtmccSearchTries) return true;
        }
        if (!SkipUnits(kMtmccToNextSuperFrame)) return false;
        uint8_t bytes[kMtmccFrames * kMtmccTmccUnits];
        for (int f = 0; f < kMtmccFrames; ++f) {
            if (!SkipUnits(kMtmccLeadUnits)) return false;
            for (std::size_t j = 0; j < kMtmccTmccUnits; ++j) {
                const uint8_t* unit = nullptr;
                if (!NextUnit(unit)) return false;
                bytes[f * kMtmccTmccUnits + j] = unit[0];
            }
            CountUnits(kMtmccTmccUnits);
            if (!SkipUnits(kMtmccTailUnits)) return false;
        }
        analysis::TmccSummary tmcc;
        analysis::DecodeTmcc(bytes, tmcc);  // the first 48 of the 64 bytes
        std::lock_guard<std::mutex> g(m_lock);
        m_facts.tmcc = tmcc;
        ++m_facts.tmccDecodes;
    }
}

InputFacts CInputMonitor::Facts() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_facts;
}

InputTables CInputMonitor::Tables() const {
    std::lock_guard<std::mutex> g(m_lock);
    return {m_tables.Entries(), m_tables.Programs(), m_tables.TransportStreamId(), m_live.CurrentPhase()};
}

int CInputMonitor::Run(ts::StreamType standard) {
    if (Interrupted()) return m_state.load();
    while (!m_source.Running() && m_source.Start() < 0) {
        if (Interrupted()) return m_state.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    m_block.assign(kBlock, 0);
    for (;;) {  // one detection and what follows it
        int resync = kMonitorResync;
        m_state.compare_exchange_strong(resync, kMonitorRunning);
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_facts = InputFacts{};
            m_facts.type = standard;
            m_facts.detections = m_detections;
        }
        uint32_t size = 0;
        std::size_t offset = 0;
        for (;;) {
            if (Interrupted()) return m_state.load();
            if (!Read(m_block.data())) return m_state.load();
            if (Detect(m_block.data(), size, offset)) break;
            // Nothing that looks like packets yet; the modulator hears that the input is no ISDB-T.
            m_post(ModulatorChannelMessage{ModulatorChannel::Forward, 0}.ToMessage());
        }
        ++m_detections;
        m_unitSize = size;
        m_pending.assign(m_block.begin() + static_cast<std::ptrdiff_t>(offset), m_block.end());
        m_cursor = 0;

        AribForm form;
        form.type = standard;
        std::vector<uint8_t> collected;
        if (standard == ts::StreamType::Arib) {
            const std::size_t want = size == 204 ? kIsdbtUnits : kMtmccSearchBytes / size + 12;
            collected.reserve(want * size);
            const uint8_t* unit = nullptr;
            for (std::size_t i = 0; i < want; ++i) {
                if (!NextUnit(unit)) break;
                collected.insert(collected.end(), unit, unit + size);
            }
            if (collected.size() < want * size) {
                if (m_state.load() == kMonitorResync) continue;
                return m_state.load();
            }
            form = ProbeAribForm(collected);
            m_post(
                ModulatorChannelMessage{ModulatorChannel::Forward, form.type == ts::StreamType::IsdbT ? 1 : 0}
                    .ToMessage());
        }
        const ts::StreamType type = form.type;
        const bool analyse = type != ts::StreamType::MTmcc;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_facts.synced = true;
            m_facts.detections = m_detections;
            m_facts.packetSize = size;
            m_facts.type = type;
            m_facts.stmccPeriod = form.stmccPeriod;
            if (analyse) m_live.Begin(ts::IsStandard(type) ? type : ts::StreamType::Arib, form.iipPid);
        }
        if (!analyse) {
            CountUnits(collected.size() / size);
            collected = {};
            if (FollowMtmcc()) continue;  // the frames are gone: detect again
            if (m_state.load() == kMonitorResync) continue;
            return m_state.load();
        }
        const bool stmcc = type == ts::StreamType::STmcc && size > kStmccRecord + 8;
        int noSync = 0;
        bool lost = false;
        auto take = [&](const uint8_t* unit) {
            noSync = unit[0] == 0x47 ? 0 : noSync + 1;
            if (noSync > kMaxNoSync) {
                lost = true;
                return;
            }
            std::lock_guard<std::mutex> g(m_lock);
            ++m_facts.packets;
            if (unit[0] != 0x47) return;
            m_live.Feed({unit, size});
            // Each super-frame start brings the TMCC record again: what is shown follows its changes.
            if (stmcc && (unit[kStmccRecord] & 1)) {
                analysis::DecodeStmccRecord(unit + kStmccRecord, m_facts.tmcc);
                ++m_facts.tmccDecodes;
            }
        };
        for (std::size_t at = 0; at + size <= collected.size() && !lost; at += size) take(collected.data() + at);
        collected = {};
        const uint8_t* unit = nullptr;
        while (!lost) {
            if (!NextUnit(unit)) break;
            take(unit);
        }
        if (lost) continue;  // the sync is gone: detect again
        if (m_state.load() == kMonitorResync) continue;
        return m_state.load();
    }
}

}  // namespace orbitrax
