// CInstrument's playback operations: the start that turns the settings and the opened file's facts into
// the engine's settings, the stop and the pause toggle.

#include <algorithm>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/PlayResult.h"
#include "platform/Event.h"

namespace {

// Both constants describe one super frame in 204-byte packets: 384 × 204 = 78336. The byte offset
// and the packet count of a super-frame range therefore agree only with each other.
constexpr uint64_t kSuperFrameBytes = 78336;
constexpr uint64_t kSuperFramePackets = 384;
constexpr int64_t kFileTimeMjdDays = 94187;  // MJD 0 lies this many days after 1601-01-01

// ATSC is absent because its time table is handled by the separate sttUpdate flag.
bool IsTdtTotType(int type) {
    return type == kStreamDvb || type == kStreamArib || type == kStreamSTmcc || type == kStreamIsdbT;
}

}  // namespace

// Works on a local copy and writes out and mode only at the end, so a refusal leaves both of the
// caller's objects untouched.
int CInstrument::BuildPlaySettings(const PlayFileFacts& facts, orbitrax::PlaySettings& out,
                                   orbitrax::PlayModeSettings& mode) const {
    if (m_currentFile.empty()) return kNoDataFile;
    const int type = m_playStreamType;
    const bool nonTs = type == kStreamNonTs || m_s.m_packetSize == 0;
    // Falls back to 188 because this value is a divisor below and must never be 0.
    const uint64_t filePacket = facts.filePacketSize > 0 ? static_cast<uint64_t>(facts.filePacketSize) : 188;
    const uint64_t start = m_s.m_startPos;
    // Both positions are inclusive and a stop before the start is raised to it, so units is at
    // least 1: 10 to 19 gives 10, while 10 to 5 gives 1.
    const uint64_t stop = std::max(m_s.m_stopPos, start);
    const uint64_t units = stop - start + 1;

    orbitrax::PlaySettings s;
    s.path = m_currentFile;
    s.nonTs = nonTs;
    s.headerOffset = facts.headerOffset;
    s.filePacketSize = static_cast<uint32_t>(filePacket);
    s.outputPacketSize = nonTs ? 188 : static_cast<uint32_t>(m_s.m_packetSize);
    uint64_t rangeBytes = 0;
    switch (m_s.m_positionUnit) {
        case kUnitSuperFrames:
            s.startOffset = start * kSuperFrameBytes;
            s.count = units * kSuperFramePackets;
            rangeBytes = units * kSuperFrameBytes;
            break;
        case kUnitBytes:
            s.startOffset = start;
            // A trailing partial packet is dropped: 1000 bytes of 188-byte packets count as 5.
            s.count = nonTs ? units : units / filePacket;
            rangeBytes = units;
            break;
        default:
            s.startOffset = start * filePacket;
            s.count = units;
            rangeBytes = units * filePacket;
            break;
    }
    int64_t firstIndex = static_cast<int64_t>(s.startOffset / filePacket);
    if (type == kStreamIsdbT && facts.isdbtFrameLength > 0 && !nonTs) {
        // Whole frames only: the start rounded up, the count down, to twice the frame's packets.
        const uint64_t frame = 2ull * facts.isdbtFrameLength;
        // With a frame length of 100, frame is 200: a start at packet 250 moves to (250 + 199) /
        // 200 * 200 = 400. A count of 500 becomes 400, and one below 200 becomes 0.
        const uint64_t firstPacket = (s.startOffset / filePacket + frame - 1) / frame * frame;
        s.startOffset = firstPacket * filePacket;
        s.count = s.count / frame * frame;
        firstIndex = static_cast<int64_t>(firstPacket) + facts.headerOffset / static_cast<int64_t>(filePacket);
    }
    // Non TS counts bytes, not packets, whichever position unit was chosen above.
    if (nonTs) s.count = rangeBytes;
    s.firstPacketIndex = firstIndex;
    s.loop = m_s.m_loop != 0;
    s.timePacketMode = m_s.m_timePacketMode;
    // Converts 100 ns units since 1601 to seconds since MJD 0; the cast to signed comes before the
    // subtraction.
    s.userStartSeconds =
        static_cast<int64_t>(m_timePacketClock.ToLocal() / 10'000'000) - kFileTimeMjdDays * 86400;

    // RAM mode: the range must fit when the whole file does not.
    if (m_s.m_ramSource) {
        uint64_t size = 0;
        uint8_t* buffer = m_engine->RamBufferData(size);
        // A file that fits is accepted whatever the range. With a 100 MB buffer and a 300 MB file,
        // a range of 80 MB passes and one of 120 MB is refused.
        if (static_cast<uint64_t>(facts.fileSize) > size && rangeBytes > size) return kRamBufferTooSmall;
        s.ramMode = true;
        s.ram = orbitrax::PlayRam{buffer, size, m_ramReload};
    }

    // Clock, insertion and time base.
    orbitrax::PlayClockInputs clock;
    clock.partialTs = type == kStreamPartialTs;
    clock.nonTs = nonTs;
    clock.packetSize = static_cast<uint32_t>(m_s.m_packetSize);
    clock.esRateFixed = m_s.m_esRateFixed != 0;
    clock.isdbTsb = facts.isdbTsb;
    clock.isdbtConvert = m_s.m_isdbtConvert != 0;
    clock.play = orbitrax::RateRatio{m_s.m_rateNum, m_s.m_rateDen};
    clock.defaultRate = orbitrax::RateRatio{m_s.m_defaultRateNum, m_s.m_defaultRateDen};
    const orbitrax::PlayClockSetup chosen = orbitrax::ChoosePlayClock(clock);
    s.playRate = clock.play;
    s.synthRate = chosen.synthRate;
    s.internalReference = chosen.internalReference;
    s.timeBase = chosen.timeBase;
    s.insertion = chosen.insertion;
    // The pattern is worked out only when the clock choice asks for insertion; otherwise it keeps
    // its default.
    if (s.insertion)
        s.pattern = orbitrax::InsertionPattern(clock.play, clock.defaultRate, clock.packetSize,
                                               static_cast<uint32_t>(m_s.m_defaultPacketSize));

    // Restamping: TS only, never M-TMCC or PartialTS.
    if (!nonTs) {
        s.update = m_s.m_update != 0 && type != kStreamMTmcc && type != kStreamPartialTs;
        s.tdtTotUpdate = IsTdtTotType(type);
        s.sttUpdate = type == kStreamAtsc;
        s.pcrBase = m_s.m_pcrBase;
        s.pcrExt = m_s.m_pcrExt;
        s.pcrPids = facts.pcrPids;
        s.entryOfPid = facts.entryOfPid;
        if (m_s.m_pcrStressOn) {
            s.stressOn = true;
            s.stress = orbitrax::PcrStressSettings{m_s.m_pcrStressPid, m_s.m_pcrStressPattern,
                                                   m_s.m_pcrStressAmplitude, m_s.m_pcrStressPeriod,
                                                   m_s.m_pcrStressPulseWidth};
            // The seed changes once per second of the clock, so starts at the same clock second
            // repeat the same seed.
            s.stressSeed = static_cast<uint32_t>(m_timePacketClock.Utc() / 10'000'000);
        }
    }

    mode = orbitrax::PlayModeSettings{};
    mode.streamType = type;
    // Here 0 marks Non TS, whereas outputPacketSize above takes 188 for it.
    mode.packetSize = nonTs ? 0 : m_s.m_packetSize;
    mode.spiOutput = m_s.m_spiOutput != 0;
    // Takes the filtered value, not the user setting, so the engine's mode and its restamping
    // agree.
    mode.update = s.update;
    mode.sync = m_s.m_sync;
    mode.psyncOn = m_s.m_psyncOn != 0;
    mode.psyncInterval = m_s.m_psyncInterval;
    mode.dvalidOn = m_s.m_dvalidOn != 0;
    mode.dvalidWidth = m_s.m_dvalidWidth;
    out = std::move(s);
    return 0;
}

int CInstrument::StartPlay(const PlayFileFacts& facts) {
    // In file list mode the run-done reset is skipped here, and an empty file name is still
    // refused by BuildPlaySettings.
    if (m_systemMode != kModeFileList) {
        RunStarted();
        if (m_currentFile.empty()) return kNoDataFile;
    }
    orbitrax::PlaySettings settings;
    orbitrax::PlayModeSettings mode;
    int rc = BuildPlaySettings(facts, settings, mode);
    if (rc < 0) return rc;
    rc = m_engine->StartPlayback(settings, mode);
    if (rc < 0) return rc;
    m_paused = false;
    // Set only once the engine has accepted the start, so a refused start never reports a running
    // thread.
    m_runThread = true;
    return 0;
}

// The flags are cleared whatever the engine returns, and RunEnded comes last so that a waiter
// woken by run-done already sees the run as over.
int CInstrument::StopPlay() {
    const int rc = m_engine->StopPlayback();
    m_runThread = false;
    m_paused = false;
    // Read after the stop and handed back to the engine by the next RAM start; outside RAM mode
    // the old value stays.
    if (m_s.m_ramSource) m_ramReload = m_engine->PlaybackRamReload();
    RunEnded();
    return rc;
}

bool CInstrument::PausePlay() {
    // Any answer other than kPlayPaused, an error included, counts as not paused.
    m_paused = m_engine->PausePlayback() == orbitrax::kPlayPaused;
    return m_paused;
}
