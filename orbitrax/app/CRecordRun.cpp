#include "orbitrax/app/CRecordRun.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/RecordCapture.h"
#include "platform/DriveMap.h"

namespace {
constexpr int kCaptureEndPolls = 50;    // a previous capture still being written
constexpr int kCaptureStartPolls = 25;  // the record thread taking the request
constexpr uint64_t MiB = 1u << 20;
constexpr uint64_t kBitsPerMiB = 8 * MiB;
constexpr int64_t kMaxField = INT32_MAX;  // the stored size and time are 32-bit
}  // namespace

void CRecordRun::Wait(int ms) const {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string CRecordRun::NextRecordFile() const { return m_nextFile ? m_nextFile() : m_recordFile; }

int CRecordRun::StartMonitor() {
    m_recordFile = NextRecordFile();
    const int rc = m_inst.Engine().StartInputMonitor();
    if (rc < 0) return rc;
    m_inst.SetRunThreadRunning(true);
    return 0;
}

int CRecordRun::StopMonitor() {
    InstrumentEngine& engine = m_inst.Engine();
    engine.StopInputMonitor();
    m_inst.SetRunThreadRunning(false);
    m_inst.SetRecording(false);
    const orbitrax::ClockSource source = m_inst.Settings().m_clockSource;
    if (m_inst.OptionBoard() != orbitrax::OptionBoard::IsdbtModulator && source != orbitrax::ClockSource::Internal)
        engine.ApplyClockSource(source);
    return 0;
}

int CRecordRun::StartRecord() {
    m_inst.RunStarted();
    if (!m_inst.IsRunThreadRunning()) {
        StartMonitor();
        return -1;
    }
    InstrumentEngine& engine = m_inst.Engine();
    const InstrumentSettings& s = m_inst.Settings();
    orbitrax::CaptureSettings c;
    c.targetBytes = static_cast<uint64_t>(s.m_recordSizeMB) * MiB;
    c.preTriggerBytes = static_cast<uint64_t>(s.m_recordSizeMB) * static_cast<uint64_t>(s.m_triggerPercent) / 100 * MiB;
    if (s.m_ramSource) {
        uint64_t size = 0;
        uint8_t* buffer = engine.RamBufferData(size);
        if (c.targetBytes > size) {
            m_inst.Ui().ShowMessage(MessageKind::Error, kCaptureTooLargeForRam);
            return -1;
        }
        c.ram = true;
        c.ramBuffer = buffer;
        c.ramSize = size;
    }
    if (m_currentFile && !m_currentFile().empty()) m_recordFile = m_currentFile();
    if (!s.m_overwrite || m_recordFile.empty()) m_recordFile = NextRecordFile();
    c.path = platform::Drives().ToHost(m_recordFile);
    c.ringPath = orbitrax::RingFilePath(m_recordFile);

    for (int i = 0; i < kCaptureEndPolls && engine.CaptureRunning(); ++i) Wait(pollMs);
    const uint64_t before = engine.CapturesStarted();
    if (engine.RequestCapture(c) == 0) {
        for (int i = 0; i < kCaptureStartPolls; ++i) {
            if (engine.CapturesStarted() > before) {
                m_inst.SetRecording(true);
                return 0;
            }
            Wait(pollMs);
        }
    }
    engine.StopCapture();
    m_inst.RunEnded();
    m_inst.SetRecording(false);
    return -1;
}

void CRecordRun::StopRecord() {
    m_inst.Engine().StopCapture();
    m_inst.SetRecording(false);
    m_inst.RunEnded();
}

bool CRecordRun::Trigger() { return m_inst.Engine().TriggerCapture(); }

uint64_t CRecordRun::CaptureLimitBytes() const {
    uint64_t bytes = m_inst.DataDriveFreeSpace();
    const InstrumentSettings& s = m_inst.Settings();
    if (s.m_ramSource) {
        uint64_t size = 0;
        m_inst.Engine().RamBufferData(size);
        bytes = std::min(bytes, size);
    } else if (s.m_triggerPercent > 0) {
        // The ring file and the target are both on the drive: up to (3 - p/100) times the target.
        bytes = static_cast<uint64_t>(static_cast<double>(bytes) / (3.0 - s.m_triggerPercent / 100.0));
    }
    return bytes / MiB * MiB;
}

uint64_t CRecordRun::CaptureLimitSeconds() const {
    const uint64_t rate = m_inst.Engine().MeasuredInputRate();
    return rate ? CaptureLimitBytes() * 8 / rate : 0;
}

int CRecordRun::SizeFromTime(uint64_t rate, int seconds) {
    if (rate == 0 || seconds <= 0) return 0;
    return static_cast<int>(std::llround(static_cast<double>(rate) * seconds / static_cast<double>(1u << 23)));
}

uint64_t CRecordRun::RecordRateBps() const {
    return m_inst.Engine().MeasuredInputRate();
}

uint64_t CRecordRun::TargetRoomBytes() const {
    if (!m_inst.Settings().m_ramSource) return m_inst.DataDriveFreeSpace();
    uint64_t size = 0;
    m_inst.Engine().RamBufferData(size);
    return size;
}

int CRecordRun::SetTargetSize(int64_t mb) {
    if (mb <= 0 || mb > kMaxField || static_cast<uint64_t>(mb) * MiB > TargetRoomBytes())
        return kInstrumentRefused;
    const uint64_t rate = RecordRateBps();
    const int64_t seconds =
        rate ? std::min<int64_t>(static_cast<int64_t>(static_cast<uint64_t>(mb) * kBitsPerMiB / rate),
                                 kMaxField)
             : m_inst.Settings().m_recordSeconds;
    m_inst.SetRecordTarget(static_cast<int>(mb), static_cast<int>(seconds));
    return kInstrumentOk;
}

int CRecordRun::SetTargetTime(int64_t seconds) {
    if (seconds < 0 || seconds > kMaxField) return kInstrumentRefused;
    const uint64_t rate = RecordRateBps();
    const uint64_t bytes = rate * static_cast<uint64_t>(seconds) / 8;
    if (bytes > TargetRoomBytes()) return kInstrumentRefused;
    // Without a rate the size cannot be had: the Record key makes it from the time when it starts.
    const int64_t mb = rate ? std::min<int64_t>(static_cast<int64_t>(bytes / MiB), kMaxField)
                            : m_inst.Settings().m_recordSizeMB;
    m_inst.SetRecordTarget(static_cast<int>(mb), static_cast<int>(seconds));
    return kInstrumentOk;
}

void CRecordRun::RecomputeTarget() {
    const InstrumentSettings& s = m_inst.Settings();
    const uint64_t rate = RecordRateBps();
    const int64_t mb = s.m_unlimited
                           ? std::min<int64_t>(static_cast<int64_t>(CaptureLimitBytes() / MiB), kMaxField)
                           : s.m_recordSizeMB;
    const int64_t seconds =
        rate ? std::min<int64_t>(static_cast<int64_t>(static_cast<uint64_t>(mb) * kBitsPerMiB / rate),
                                 kMaxField)
             : s.m_recordSeconds;
    m_inst.SetRecordTarget(static_cast<int>(mb), static_cast<int>(seconds));
}

std::string CRecordRun::CurrentRecordFile() const {
    if (m_currentFile) {
        const std::string chosen = m_currentFile();
        if (!chosen.empty()) return chosen;
    }
    return m_recordFile;
}
