/*
 * Works out the mode word for a playback from its settings and writes it to the board. Two helpers
 * fill in the sync format that the file kinds share, and the card function sets the result bit by
 * bit between the clock hook and the option-port hook. The first failure ends the sequence and
 * leaves the bits already set as they are.
 */
#include "orbitrax/engine/PlayCardSetup.h"

#include "orbitrax/engine/CCardLibrary.h"

namespace orbitrax {

namespace {

// The set interval and width count only with both signals on: P-sync on, D-valid off and an
// interval of 204 still give 188 and 188.
void PsyncDvalidFormat(const PlayModeSettings& s, PlayModeWord& w) {
    w.noSyncPulse = !s.psyncOn;
    const bool both = s.psyncOn && s.dvalidOn;
    w.interval = both ? static_cast<uint32_t>(s.psyncInterval) : 188;
    w.width = both ? static_cast<uint32_t>(s.dvalidWidth) : 188;
}

void PacketSyncFormat(const PlayModeSettings& s, PlayModeWord& w) {
    w.noSyncPulse = false;
    w.interval = static_cast<uint32_t>(s.packetSize);
    w.width = 188;
}

}  // namespace

PlayModeWord ChoosePlayModeWord(const PlayModeSettings& s) {
    PlayModeWord w;
    w.outputDisable = !s.spiOutput;
    // Size 0 is caught here for every stream type, so PacketSyncFormat is not reached with an
    // interval of 0.
    if (s.streamType == ts::StreamType::NonTs || s.packetSize == 0) {
        PsyncDvalidFormat(s, w);
    } else if (s.streamType == ts::StreamType::PartialTs) {
        w.interval = w.width = 192;
        // Overrides spiOutput: a PartialTS playback keeps this output off.
        w.outputDisable = true;
    } else if (s.streamType == ts::StreamType::MTmcc) {
        if (s.sync == PlaySync::NonTs) PsyncDvalidFormat(s, w);
        else PacketSyncFormat(s, w);
        w.superFrameSync = s.sync == PlaySync::SuperFrame;
    } else {
        w.update = s.update;
        if (s.sync == PlaySync::NonTs) PsyncDvalidFormat(s, w);
        else PacketSyncFormat(s, w);
    }
    return w;
}

int ConfigureCardForPlay(CCardLibrary& card, const PlayModeSettings& s, const PlayCardHooks& hooks) {
    if (hooks.programClock) {
        const int rc = hooks.programClock();
        if (rc < 0) return rc;
    }
    const PlayModeWord w = ChoosePlayModeWord(s);
    int rc = card.SetModeBit(ModeBit::ExtTrigger, false);
    if (rc >= 0) rc = card.SetModeBit(ModeBit::OutputDisable, w.outputDisable);
    if (rc >= 0) rc = card.SetModeBit(ModeBit::Update, w.update);
    if (rc >= 0) rc = card.SetModeBit(ModeBit::SuperFrameSync, w.superFrameSync);
    if (rc >= 0) rc = card.SetModeBit(ModeBit::NoSyncPulse, w.noSyncPulse);
    // A playback always marks its packet size as "other" (code 3): the board then takes the interval as
    // the packet length, whatever the size.
    if (rc >= 0) rc = card.SetStreamFormat(w.interval, w.width, true);
    if (rc < 0) return rc;
    if (hooks.optionPort) {
        rc = hooks.optionPort();
        if (rc < 0) return rc;
    }
    if (hooks.fileListSetup && hooks.fileListSetup() < 0) return -1;
    return 0;
}

}  // namespace orbitrax
