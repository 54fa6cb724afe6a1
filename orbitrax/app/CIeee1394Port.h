#pragma once
// The IEEE 1394 option's block of settings (option board 5). Its record-side setters go through the
// instrument, so that a change in Record mode restarts the input or is refused during a capture.

#include "orbitrax/app/OptionPortSettings.h"

class CInstrument;

class CIeee1394Port {
public:
    explicit CIeee1394Port(CInstrument& instrument) : m_instrument(&instrument) {}

    // The stored settings to their defaults, and no nodes selected.
    void ResetToDefaults();
    const Ieee1394PortSettings& Stored() const { return m_s; }
    void Restore(const Ieee1394PortSettings& stored) { m_s = stored; }

    // Record side: restart the input in Record mode, refused during a capture.
    int SetPartialTs(bool on);
    int SetInputAsi(bool asi);
    int SetMode(Ieee1394Mode mode);
    int SetToTuner(bool on);
    int SetAsiFormat(AsiFormat format);

    // Not stored: the selected nodes (indices into the node catalogue, -1 none) and the connection.
    int SourceNode() const { return m_sourceNode; }
    int DestNode() const { return m_destNode; }
    void SelectNodes(int source, int dest) {
        m_sourceNode = source;
        m_destNode = dest;
    }
    bool Connected() const { return m_connected; }
    void SetConnected(bool connected) { m_connected = connected; }

    CInstrument& Instrument() const { return *m_instrument; }

private:
    CInstrument* m_instrument;
    Ieee1394PortSettings m_s;
    int m_sourceNode = -1;
    int m_destNode = -1;
    bool m_connected = false;
};
