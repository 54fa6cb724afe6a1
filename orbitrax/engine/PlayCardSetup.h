#pragma once
// The main board's stream mode word for a playback: update, sync pulses, packet interval and width,
// super-frame sync and the SPI output, chosen by the kind of file. The option port and the file list
// add their own set-up through hooks, since their settings live above the engine.

#include <cstdint>
#include <functional>

#include "ts/StreamType.h"

namespace orbitrax {

class CCardLibrary;

// How the play output marks its units: TS packet sync, M-TMCC super-frame sync, or the Non-TS P-sync and
// D-valid signals.
enum class PlaySync : int32_t { TsPacket = 0, SuperFrame = 1, NonTs = 2 };

struct PlayModeSettings {
    ts::StreamType streamType = ts::StreamType::Arib;  // M-TMCC, Non TS and PartialTS have their own words
    int packetSize = 188;  // output packet size, 0 for Non TS
    bool spiOutput = true;
    bool update = false;
    PlaySync sync = PlaySync::TsPacket;
    bool psyncOn = false;
    int psyncInterval = 188;
    bool dvalidOn = false;
    int dvalidWidth = 188;
};

// What the mode word gets, worked out without touching the card.
struct PlayModeWord {
    bool update = false;
    bool superFrameSync = false;
    bool noSyncPulse = false;  // bit 9
    bool outputDisable = false;  // bit 7
    uint32_t interval = 188;
    uint32_t width = 188;
};
PlayModeWord ChoosePlayModeWord(const PlayModeSettings& s);

struct PlayCardHooks {
    std::function<int()> programClock;     // the clock and rate; 0 or a negative code
    std::function<int()> optionPort;       // the option board's play set-up; 0 or a negative code
    std::function<int()> fileListSetup;    // the file-list object's play set-up; failure gives -1
};

// Clock, mode word, option port, file list, in this order. 0 or the first failure's code.
int ConfigureCardForPlay(CCardLibrary& card, const PlayModeSettings& s, const PlayCardHooks& hooks);

}  // namespace orbitrax
