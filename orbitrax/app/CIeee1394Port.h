#pragma once
// The IEEE 1394 option's block of settings (option board 5). Its record-side setters go through the
// instrument, so that a change in Record mode restarts the input or is refused during a capture.

#include "orbitrax/app/OptionPortSettings.h"

class CInstrument;

class CIeee1394Port : public Ieee1394PortSettings {
public:
    explicit CIeee1394Port(CInstrument& instrument) : m_instrument(&instrument) {}

    void ResetToDefaults();
    void Restore(const Ieee1394PortSettings& stored) { static_cast<Ieee1394PortSettings&>(*this) = stored; }
    const Ieee1394PortSettings& Stored() const { return *this; }

    int SetPartialTs(bool on);
    int SetInputAsi(bool asi);
    int SetMode(int mode);  // 1 probe, 2 point-to-point, 4 tuner
    int SetToTuner(bool on);
    int SetAsiFormat(int format);

    // Not stored: the selected nodes (indices into the node catalogue) and the connection state.
    int m_sourceNode = -1;
    int m_destNode = -1;
    int m_connected = 0;

    CInstrument& Instrument() const { return *m_instrument; }
    void Rebind(CInstrument& instrument) { m_instrument = &instrument; }

private:
    CInstrument* m_instrument;
};
