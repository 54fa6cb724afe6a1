#pragma once
// The ISDB-T modulator option's block of settings (option board 6). What m_value2, m_value3 and
// m_value5 mean belongs to the modulator option; here they are only kept and stored.

#include "orbitrax/app/OptionPortSettings.h"

class CInstrument;

class CHwcIsdbTModulator {
public:
    static constexpr int kFirstChannel = 13;
    static constexpr int kLastChannel = 62;

    explicit CHwcIsdbTModulator(CInstrument& instrument) : m_instrument(&instrument) {}

    void ResetToDefaults() { m_s = IsdbTModulatorSettings{}; }
    const IsdbTModulatorSettings& Stored() const { return m_s; }
    void Restore(const IsdbTModulatorSettings& stored) { m_s = stored; }

    // UHF channel 13 to 62; -1 outside.
    int SetChannel(int channel);
    int Channel() const { return m_s.m_channel; }
    int SetAsiFormat(AsiFormat format);

    CInstrument& Instrument() const { return *m_instrument; }

private:
    CInstrument* m_instrument;
    IsdbTModulatorSettings m_s;
};
