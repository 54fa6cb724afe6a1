#include "orbitrax/app/CSmpte310mPort.h"

#include "orbitrax/app/CInstrument.h"

void CSmpte310mPort::ResetToDefaults() {
    Restore(Smpte310mPortSettings{});
}

int CSmpte310mPort::SetPort310m(bool on) {
    CInstrument& inst = *m_instrument;
    if (!on || inst.OptionBoard() != kBoardSmpte310m) {
        m_port310m = on;
        return kInstrumentOk;
    }
    // External parallel/serial clocks cannot drive the 310M port: in Record mode the source falls back
    // to internal, in Play mode the switch is refused.
    const int source = inst.Settings().m_clockSource;
    if (source == kClockExtParallel || source == kClockExtSerial) {
        if (!inst.IsRecordMode()) return kNotAllowedIn310mPort;
        const int rc = inst.SetClockSource(kClockInternal);
        if (rc < 0) return rc;
    }
    m_port310m = 1;
    return inst.Enter310mPort();
}

int CSmpte310mPort::SetVsb16(bool on) {
    m_vsb16 = on;
    if (m_instrument->Is310mPortMode()) return m_instrument->Enter310mPort();
    return kInstrumentOk;
}

int CSmpte310mPort::SetAsiFormat(int format) {
    if (format != kAsiByte && format != kAsiPacket) return kInstrumentRefused;
    m_asiFormat = format;
    return kInstrumentOk;
}
