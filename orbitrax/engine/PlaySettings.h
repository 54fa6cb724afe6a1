#pragma once
// The settings a playback runs with: a plain copy taken by the start on the main thread before the play
// thread exists, so that the thread never reads the instrument's settings while they may change.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "orbitrax/engine/CNullInserter.h"
#include "orbitrax/engine/CPcrStress.h"
#include "orbitrax/engine/CTimeTableClock.h"
#include "orbitrax/engine/FileList.h"
#include "orbitrax/engine/RateRatio.h"

namespace orbitrax {

// The first PCR of one PCR PID of the file, from the analysis.
struct PlayPcrPid {
    int64_t firstIndex = -1;  // packet index in the file; -1: no PCR seen
    uint64_t firstValue = 0;  // 27 MHz ticks
};

constexpr uint16_t kNoPcrEntry = 0xFFFF;

// The RAM copy: a buffer that the engine may fill and play from. It is owned by whoever allocated it.
struct PlayRam {
    uint8_t* buffer = nullptr;
    uint64_t size = 0;
    bool reload = true;  // the buffer does not hold this range yet
};

struct PlaySettings {
    std::string path;
    bool nonTs = false;
    int64_t headerOffset = 0;      // bytes before the first packet
    uint32_t filePacketSize = 188;
    uint32_t outputPacketSize = 188;
    uint64_t startOffset = 0;      // bytes after the header offset
    uint64_t count = 0;            // packets per pass (TS) or bytes per pass (Non TS)
    bool loop = false;

    // Restamping (TS only).
    bool update = false;
    bool tdtTotUpdate = false;
    bool sttUpdate = false;
    bool tdtTotUtc = false;        // the clock mode writes UTC into TDT/TOT (DVB), else the local time
    uint64_t pcrBase = 0;          // 33 bits
    uint16_t pcrExt = 0;
    int64_t firstPacketIndex = 0;  // index of the range's first packet in the file, for the time base
    bool stressOn = false;
    PcrStressSettings stress;
    uint32_t stressSeed = 0;
    TimePacketMode timePacketMode = TimePacketMode::Stream;
    int64_t userStartSeconds = 0;  // seconds from MJD 0
    std::vector<PlayPcrPid> pcrPids;
    std::array<uint16_t, 8192> entryOfPid;  // kNoPcrEntry: no program PCR for the PID

    // Null-packet insertion and clocks.
    bool insertion = false;
    InsertionPatternResult pattern;
    RateRatio playRate;
    RateRatio timeBase;
    RateRatio synthRate;             // what the rate synthesiser is programmed for
    bool internalReference = false;  // PartialTS plays from the internal clock

    // RAM mode.
    bool ramMode = false;
    PlayRam ram;

    // File-list play: the listed files one after the other from the start, as one stream without a gap,
    // for as long as it runs (neither restamped nor from RAM). Empty: the file of `path`.
    std::vector<FileListEntry> fileList;
    FileListPosition fileListStart;

    PlaySettings() { entryOfPid.fill(kNoPcrEntry); }
    uint64_t PassBytes() const { return nonTs ? count : count * filePacketSize; }
};

}  // namespace orbitrax
