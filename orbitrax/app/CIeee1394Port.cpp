#include "orbitrax/app/CIeee1394Port.h"

#include "orbitrax/app/CInstrument.h"

void CIeee1394Port::ResetToDefaults() {
    m_s = Ieee1394PortSettings{};
    m_sourceNode = -1;
    m_destNode = -1;
}

int CIeee1394Port::SetPartialTs(bool on) {
    return m_instrument->ChangeRecordSide([&] { m_s.m_partialTs = on; });
}

int CIeee1394Port::SetInputAsi(bool asi) {
    return m_instrument->ChangeRecordSide([&] { m_s.m_inputAsi = asi; });
}

int CIeee1394Port::SetMode(Ieee1394Mode mode) {
    if (!IsValid(mode)) return kInstrumentRefused;
    m_s.m_mode = mode;
    return kInstrumentOk;
}

int CIeee1394Port::SetToTuner(bool on) {
    m_s.m_toTuner = on;
    return kInstrumentOk;
}

int CIeee1394Port::SetAsiFormat(AsiFormat format) {
    if (!IsValid(format)) return kInstrumentRefused;
    m_s.m_asiFormat = format;
    return kInstrumentOk;
}
