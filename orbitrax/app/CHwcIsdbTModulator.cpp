#include "orbitrax/app/CHwcIsdbTModulator.h"

#include "orbitrax/app/InstrumentResult.h"

int CHwcIsdbTModulator::SetChannel(int channel) {
    if (channel < kFirstChannel || channel > kLastChannel) return kInstrumentRefused;
    m_s.m_channel = channel;
    return kInstrumentOk;
}

int CHwcIsdbTModulator::SetAsiFormat(AsiFormat format) {
    if (!IsValid(format)) return kInstrumentRefused;
    m_s.m_asiFormat = format;
    return kInstrumentOk;
}
