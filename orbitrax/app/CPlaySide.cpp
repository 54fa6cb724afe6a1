/*
 * Turns the instrument's settings and the facts of the opened file into what the engine needs for
 * a playback, and starts, pauses and stops it. Start lets Build do the whole translation and hands
 * the result to the engine. Stop keeps the engine's RAM reload state, which the next Build passes
 * back in, so the two are linked across runs.
 */
#include "orbitrax/app/CPlaySide.h"

#include <algorithm>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/PlayResult.h"
#include "platform/DriveMap.h"

namespace {

// The two super-frame constants belong together: 384 packets of 204 bytes make 78336 bytes.
constexpr uint64_t kSuperFrameBytes = 78336;
constexpr uint64_t kSuperFramePackets = 384;
constexpr int64_t kFileTimeMjdDays = 94187;  // MJD 0 lies this many days after 1601-01-01

bool IsTdtTotType(ts::StreamType type) {
    using T = ts::StreamType;
    return type == T::Dvb || type == T::Arib || type == T::STmcc || type == T::IsdbT;
}

}  // namespace

// Returns 0, kNoDataFile or kRamBufferTooSmall. The results are built in locals and written only
// after the last check that can fail, so on an error both outputs are unchanged.
int CPlaySide::Build(const PlayFileFacts& facts, orbitrax::PlaySettings& out, orbitrax::PlayModeSettings& mode) const {
    using T = ts::StreamType;
    const InstrumentSettings& set = m_inst.Settings();
    // A file-list play takes its card set-up from the list's first file, opened when the list was given.
    const bool fileList = m_inst.IsFileListMode();
    if (m_inst.CurrentFile().empty() || (fileList && !m_inst.FileList().Ready())) return kNoDataFile;
    const T type = m_inst.PlayStreamType();
    // A packet size of 0 makes the run non-TS whatever the stream type says.
    const bool nonTs = type == T::NonTs || set.m_packetSize == 0;
    // The fallback to 188 also keeps the divisions below from dividing by zero.
    const uint64_t filePacket = facts.filePacketSize > 0 ? static_cast<uint64_t>(facts.filePacketSize) : 188;
    const uint64_t start = set.m_startPos;
    // Both positions are inclusive: 10 to 19 is 10 units. A stop before the start is raised to the
    // start, so at least one unit is played and the unsigned difference cannot wrap.
    const uint64_t stop = std::max(set.m_stopPos, start);
    const uint64_t units = stop - start + 1;

    orbitrax::PlaySettings s;
    // The instrument keeps the name as the user or the remote side gave it ("E:\a.ts"); the engine reads the host file.
    s.path = platform::Drives().ToHost(m_inst.CurrentFile());
    s.nonTs = nonTs;
    s.headerOffset = facts.headerOffset;
    s.filePacketSize = static_cast<uint32_t>(filePacket);
    s.outputPacketSize = nonTs ? 188 : static_cast<uint32_t>(set.m_packetSize);
    uint64_t rangeBytes = 0;
    // Each unit is brought to a byte offset, a packet count and a length in bytes. A byte range
    // drops its incomplete last packet: 1000 bytes of 188-byte packets give 5.
    switch (set.m_positionUnit) {
        case PositionUnit::SuperFrames:
            s.startOffset = start * kSuperFrameBytes;
            s.count = units * kSuperFramePackets;
            rangeBytes = units * kSuperFrameBytes;
            break;
        case PositionUnit::Bytes:
            s.startOffset = start;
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
    if (type == T::IsdbT && facts.isdbtFrameLength > 0 && !nonTs) {
        // Whole frames only: the start rounded up, the count down. The analysis's frame length already
        // counts the two halves of the frame (2 x B x M packets): it is not doubled again here.
        const uint64_t frame = facts.isdbtFrameLength;
        // With frames of 1000 packets, a start at packet 2500 moves to 3000, and a count of 5400
        // becomes 5000.
        const uint64_t firstPacket = (s.startOffset / filePacket + frame - 1) / frame * frame;
        s.startOffset = firstPacket * filePacket;
        s.count = s.count / frame * frame;
        // The index also takes in the whole packets of the header offset: 408 bytes at 204 a
        // packet add 2.
        firstIndex = static_cast<int64_t>(firstPacket) + facts.headerOffset / static_cast<int64_t>(filePacket);
    }
    // Non-TS data is counted in bytes, whatever unit the positions were given in, so this replaces
    // the count chosen above.
    if (nonTs) s.count = rangeBytes;
    s.firstPacketIndex = firstIndex;
    s.loop = set.m_loop;
    s.timePacketMode = set.m_timePacketMode;
    // The clock runs in units of 100 ns, so the division gives seconds; taking off the days
    // between 1601 and MJD 0 leaves local seconds since MJD 0.
    s.userStartSeconds =
        static_cast<int64_t>(m_inst.TimePacketClock().ToLocal() / 10'000'000) - kFileTimeMjdDays * 86400;

    // RAM mode: the range must fit when the whole file does not.
    if (set.m_ramSource && !fileList) {
        uint64_t size = 0;
        uint8_t* buffer = m_inst.Engine().RamBufferData(size);
        // Refused only when both are too big. With a 100 MB buffer, a 300 MB file passes with a 50
        // MB range but not with one of 150 MB.
        if (static_cast<uint64_t>(facts.fileSize) > size && rangeBytes > size) return kRamBufferTooSmall;
        s.ramMode = true;
        s.ram = orbitrax::PlayRam{buffer, size, m_ramReload};
    }

    // Clock, insertion and time base.
    orbitrax::PlayClockInputs clock;
    clock.partialTs = type == T::PartialTs;
    clock.nonTs = nonTs;
    clock.packetSize = static_cast<uint32_t>(set.m_packetSize);
    clock.esRateFixed = set.m_esRateFixed;
    clock.isdbTsb = facts.isdbTsb;
    clock.isdbtConvert = set.m_isdbtConvert;
    clock.play = orbitrax::RateRatio{set.m_rateNum, set.m_rateDen};
    clock.defaultRate = orbitrax::RateRatio{set.m_defaultRateNum, set.m_defaultRateDen};
    const orbitrax::PlayClockSetup chosen = orbitrax::ChoosePlayClock(clock);
    // The rate from the settings and the synthesizer's rate are kept apart, because
    // ChoosePlayClock may pick a different one for the synthesizer.
    s.playRate = clock.play;
    s.synthRate = chosen.synthRate;
    s.internalReference = chosen.internalReference;
    s.timeBase = chosen.timeBase;
    s.insertion = chosen.insertion;
    if (s.insertion)
        s.pattern = orbitrax::InsertionPattern(clock.play, clock.defaultRate, clock.packetSize,
                                               static_cast<uint32_t>(set.m_defaultPacketSize));

    // Restamping: TS only, never M-TMCC or PartialTS.
    if (!nonTs) {
        s.update = set.m_update && type != T::MTmcc && type != T::PartialTs;
        s.tdtTotUpdate = IsTdtTotType(type);
        s.sttUpdate = type == T::Atsc;
        s.tdtTotUtc = type == T::Dvb;  // ARIB's time tables carry the local (Japan) time
        s.pcrBase = set.m_pcrBase;
        s.pcrExt = set.m_pcrExt;
        s.pcrPids = facts.pcrPids;
        s.entryOfPid = facts.entryOfPid;
        if (set.m_pcrStressOn) {
            s.stressOn = true;
            s.stress = orbitrax::PcrStressSettings{set.m_pcrStressPid, set.m_pcrStressPattern, set.m_pcrStressAmplitude,
                                                   set.m_pcrStressPeriod, set.m_pcrStressPulseWidth};
            // Seeded from the clock's seconds, so the stress sequence is not tied to one fixed
            // seed; starts within the same second share it.
            s.stressSeed = static_cast<uint32_t>(m_inst.TimePacketClock().Utc() / 10'000'000);
        }
    }

    // Has to come after the restamping block, whose update choice it overrides, and before the
    // mode settings, which copy s.update.
    if (fileList) {
        // The listed files go out as they are, from disk, one after the other.
        s.update = false;
        s.fileList = m_inst.FileList().EngineFiles();
        s.fileListStart = m_inst.FileList().EngineStart(m_inst.FileList().PlayStart());
    }

    mode = orbitrax::PlayModeSettings{};
    mode.streamType = type;
    mode.packetSize = nonTs ? 0 : set.m_packetSize;
    mode.spiOutput = set.m_spiOutput;
    mode.update = s.update;
    mode.sync = set.m_sync;
    mode.psyncOn = set.m_psyncOn;
    mode.psyncInterval = set.m_psyncInterval;
    mode.dvalidOn = set.m_dvalidOn;
    mode.dvalidWidth = set.m_dvalidWidth;
    out = std::move(s);
    return 0;
}

// In file-list mode RunStarted and the first file check are skipped, and Build makes its own
// checks. Play count, pause flag and running flag change only after the engine has accepted the
// start.
int CPlaySide::Start(const PlayFileFacts& facts) {
    if (m_inst.SystemMode() != SystemMode::FileList) {
        m_inst.RunStarted();
        if (m_inst.CurrentFile().empty()) return kNoDataFile;
    }
    orbitrax::PlaySettings settings;
    orbitrax::PlayModeSettings mode;
    int rc = Build(facts, settings, mode);
    if (rc < 0) return rc;
    rc = m_inst.Engine().StartPlayback(settings, mode);
    if (rc < 0) return rc;
    // Taken from the built settings, so it has the rounding to whole frames; for non-TS data it is
    // a number of bytes.
    m_playCount = settings.count;
    m_paused = false;
    m_inst.SetRunThreadRunning(true);
    return 0;
}

// The clean-up runs whatever the engine returns, and its code is handed on afterwards.
int CPlaySide::Stop() {
    const int rc = m_inst.Engine().StopPlayback();
    m_inst.SetRunThreadRunning(false);
    m_paused = false;
    // Asked once the playback has been stopped, and only with RAM as the source; otherwise the
    // value of an earlier run is kept for the next Build.
    if (m_inst.Settings().m_ramSource) m_ramReload = m_inst.Engine().PlaybackRamReload();
    m_inst.RunEnded();
    return rc;
}

// The engine's answer sets the flag: any result other than kPlayPaused counts as not paused.
bool CPlaySide::Pause() {
    m_paused = m_inst.Engine().PausePlayback() == orbitrax::kPlayPaused;
    return m_paused;
}
