/*
 * Keeps the 310M port's settings and passes them to the card and the instrument. The setters store
 * a value and, where it matters at once, let the instrument enter port mode again or update the
 * card; the Apply methods write the stored settings to the card before play or record. A missing
 * card is accepted by the Apply methods but makes Initialise fail.
 */
#include "orbitrax/app/CSmpte310mPort.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/options/Smpte310mCard.h"

uint32_t CSmpte310mPort::RateDen() const {
    return m_s.m_vsb16 ? kVsb16RateDen : kVsb8RateDen;
}

int CSmpte310mPort::SetPort310m(bool on) {
    CInstrument& inst = *m_instrument;
    // Switching off, or switching on without the 310M board, only records the choice; the clock
    // and the rate stay as they are.
    if (!on || inst.OptionBoard() != orbitrax::OptionBoard::Smpte310m) {
        m_s.m_port310m = on;
        return kInstrumentOk;
    }
    // External parallel/serial clocks cannot drive the 310M port: in Record mode the source falls back
    // to internal, in Play mode the switch is refused.
    if (orbitrax::IsExternalClock(inst.Settings().m_clockSource)) {
        if (!inst.IsRecordMode()) return kNotAllowedIn310mPort;
        // The clock is moved before the port flag is set, so if the clock source cannot be changed
        // the port setting stays as it was.
        const int rc = inst.SetClockSource(orbitrax::ClockSource::Internal);
        if (rc < 0) return rc;
    }
    m_s.m_port310m = true;
    return inst.Enter310mPort();
}

// The flag is stored first because RateDen chooses its denominator from it. Outside port mode the
// instrument's rate is left alone.
int CSmpte310mPort::SetVsb16(bool on) {
    m_s.m_vsb16 = on;
    if (m_instrument->Is310mPortMode()) return m_instrument->Enter310mPort();
    return kInstrumentOk;
}

int CSmpte310mPort::SetAsiFormat(AsiFormat format) {
    if (!IsValid(format)) return kInstrumentRefused;
    CInstrument& inst = *m_instrument;
    if (inst.IsRecordMode() && inst.IsRecording()) {
        inst.Ui().Beep(BeepKind::Error);
        return kInstrumentRefused;
    }
    inst.StopPlayForChange();
    m_s.m_asiFormat = format;
    // The card knows only two packet formats: Byte gives 0 and every other valid format gives 1.
    if (m_card) m_card->SetAsiPacketFormat(format != AsiFormat::Byte ? 1 : 0);
    return kInstrumentOk;
}

int CSmpte310mPort::Initialise() {
    if (!m_card || m_card->Open() != 0) return kInstrumentRefused;
    // The stored value goes through SetPort310m again, so settings put in place by Restore, which
    // applies nothing, also meet the clock rule.
    const int rc = SetPort310m(m_s.m_port310m);
    return rc < 0 ? rc : kInstrumentOk;
}

int CSmpte310mPort::ApplyForPlay() {
    if (!m_card) return kInstrumentOk;
    // The calls run left to right and stop at the first failure, so Rewrite is reached only after
    // direction, port and VSB mode have been accepted.
    if (m_card->SetDirection(0) != 0 || m_card->SetPlayPort(m_s.m_port310m ? 1 : 0) != 0 ||
        m_card->SetVsb16(m_s.m_vsb16 ? 1 : 0) != 0 || m_card->Rewrite() != 0)
        return kInstrumentRefused;
    return kInstrumentOk;
}

int CSmpte310mPort::ApplyForRecord() {
    if (!m_card) return kInstrumentOk;
    if (m_card->SetDirection(1) != 0 || m_card->SetRecordPort(m_s.m_port310m ? 1 : 0) != 0 ||
        m_card->SetVsb16(m_s.m_vsb16 ? 1 : 0) != 0)
        return kInstrumentRefused;
    return kInstrumentOk;
}

int CSmpte310mPort::EndOfPause() { return m_card ? m_card->Rewrite() : kInstrumentOk; }

void CSmpte310mPort::Versions(uint32_t& hardware, uint32_t& code) const {
    uint32_t word = 0;
    // The word is cleared again after a failed read, in case the call left something in it.
    if (!m_card || m_card->ReadVersion(word) != 0) word = 0;
    // The low half is the hardware version and the high half the code version: 0x00020013 gives
    // 0x13 and 2.
    hardware = word & 0xFFFF;
    code = word >> 16;
}
