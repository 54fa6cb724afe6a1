/*
 * Checks the modulator option's channel and ASI format before storing them; a refused value leaves
 * the old one in place, and a reset restores a default-built settings block.
 */
#include "orbitrax/app/CHwcIsdbTModulator.h"

#include "orbitrax/app/CInstrument.h"

void CHwcIsdbTModulator::ResetToDefaults() {
    Restore(IsdbTModulatorSettings{});
}

int CHwcIsdbTModulator::SetChannel(int channel) {
    if (channel < kFirstChannel || channel > kLastChannel) return kInstrumentRefused;
    m_channel = channel;
    return kInstrumentOk;
}

int CHwcIsdbTModulator::SetAsiFormat(int format) {
    if (format != kAsiByte && format != kAsiPacket) return kInstrumentRefused;
    m_asiFormat = format;
    return kInstrumentOk;
}
