/*
 * Changes the IEEE 1394 option's settings: the two record-side setters hand their assignment to
 * the instrument, which decides whether it runs, and the others store directly.
 */
#include "orbitrax/app/CIeee1394Port.h"

#include "orbitrax/app/CInstrument.h"

void CIeee1394Port::ResetToDefaults() {
    Restore(Ieee1394PortSettings{});
    // The selected nodes lie outside the stored block, so Restore does not clear them.
    m_sourceNode = -1;
    m_destNode = -1;
}

int CIeee1394Port::SetPartialTs(bool on) {
    return m_instrument->ChangeRecordSide([&] { m_partialTs = on; });
}

int CIeee1394Port::SetInputAsi(bool asi) {
    return m_instrument->ChangeRecordSide([&] { m_inputAsi = asi; });
}

int CIeee1394Port::SetMode(int mode) {
    if (mode != 1 && mode != 2 && mode != 4) return kInstrumentRefused;
    m_mode = mode;
    return kInstrumentOk;
}

int CIeee1394Port::SetToTuner(bool on) {
    m_toTuner = on;
    return kInstrumentOk;
}

int CIeee1394Port::SetAsiFormat(int format) {
    if (format != kAsiByte && format != kAsiPacket) return kInstrumentRefused;
    m_asiFormat = format;
    return kInstrumentOk;
}
