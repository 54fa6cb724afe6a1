#include "orbitrax/app/CSmpte310mPort.h"

#include "orbitrax/app/CInstrument.h"

uint32_t CSmpte310mPort::RateDen() const {
    return m_s.m_vsb16 ? kVsb16RateDen : kVsb8RateDen;
}

int CSmpte310mPort::SetPort310m(bool on) {
    CInstrument& inst = *m_instrument;
    if (!on || inst.OptionBoard() != orbitrax::OptionBoard::Smpte310m) {
        m_s.m_port310m = on;
        return kInstrumentOk;
    }
    // External parallel/serial clocks cannot drive the 310M port: in Record mode the source falls back
    // to internal, in Play mode the switch is refused.
    if (orbitrax::IsExternalClock(inst.Settings().m_clockSource)) {
        if (!inst.IsRecordMode()) return kNotAllowedIn310mPort;
        const int rc = inst.SetClockSource(orbitrax::ClockSource::Internal);
        if (rc < 0) return rc;
    }
    m_s.m_port310m = true;
    return inst.Enter310mPort();
}

int CSmpte310mPort::SetVsb16(bool on) {
    m_s.m_vsb16 = on;
    if (m_instrument->Is310mPortMode()) return m_instrument->Enter310mPort();
    return kInstrumentOk;
}

int CSmpte310mPort::SetAsiFormat(AsiFormat format) {
    if (!IsValid(format)) return kInstrumentRefused;
    m_s.m_asiFormat = format;
    return kInstrumentOk;
}
