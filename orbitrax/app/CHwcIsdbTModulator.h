#pragma once
// The ISDB-T modulator option's block of settings (option board 6). What m_value2, m_value3 and
// m_value5 mean belongs to the modulator option; here they are only kept and stored.

#include "orbitrax/app/OptionPortSettings.h"

class CInstrument;

class CHwcIsdbTModulator : public IsdbTModulatorSettings {
public:
    static constexpr int kFirstChannel = 13;
    static constexpr int kLastChannel = 62;

    explicit CHwcIsdbTModulator(CInstrument& instrument) : m_instrument(&instrument) {}

    void ResetToDefaults();
    void Restore(const IsdbTModulatorSettings& stored) {
        static_cast<IsdbTModulatorSettings&>(*this) = stored;
    }
    const IsdbTModulatorSettings& Stored() const { return *this; }

    // UHF channel 13 to 62; -1 outside.
    int SetChannel(int channel);
    int SetAsiFormat(int format);

    CInstrument& Instrument() const { return *m_instrument; }
    void Rebind(CInstrument& instrument) { m_instrument = &instrument; }

private:
    CInstrument* m_instrument;
};
