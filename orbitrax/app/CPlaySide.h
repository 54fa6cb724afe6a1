#pragma once
// The instrument's play side: it turns the settings and the opened file's facts into the engine's
// settings (the range in the file's units, RAM mode, the clock, null insertion, the restamping) and
// starts, stops and pauses a playback through the engine. It keeps what a playback leaves behind: the
// pause, the pass length and whether the RAM copy must be loaded again.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "orbitrax/engine/PlayCardSetup.h"
#include "orbitrax/engine/PlaySettings.h"

class CInstrument;

// What the opened data file tells a playback (from the document's analysis).
struct PlayFileFacts {
    int64_t fileSize = 0;
    int64_t headerOffset = 0;
    int filePacketSize = 188;
    uint32_t isdbtFrameLength = 0;  // the analysis's frame length (2 x B x M packets); 0 when not ISDB-T
    bool isdbTsb = false;
    std::vector<orbitrax::PlayPcrPid> pcrPids;
    std::array<uint16_t, 8192> entryOfPid{};
    PlayFileFacts() { entryOfPid.fill(orbitrax::kNoPcrEntry); }
};

class CPlaySide {
public:
    explicit CPlaySide(CInstrument& instrument) : m_inst(instrument) {}

    // The engine's settings for a start: 0, or kNoDataFile, kRamBufferTooSmall.
    int Build(const PlayFileFacts& facts, orbitrax::PlaySettings& out, orbitrax::PlayModeSettings& mode) const;
    // Build, then the engine's start: 0 or the first refusal.
    int Start(const PlayFileFacts& facts);
    int Stop();
    // Toggle; true when paused afterwards.
    bool Pause();

    bool Paused() const { return m_paused; }
    bool RamReload() const { return m_ramReload; }
    void SetRamReload(bool reload) { m_ramReload = reload; }
    uint64_t PlayCount() const { return m_playCount; }

private:
    CInstrument& m_inst;
    std::atomic<bool> m_paused{false};
    bool m_ramReload = true;
    uint64_t m_playCount = 0;
};
