/*
 * Copies the instrument's clock settings into the dialog, lets them be edited there, and writes
 * them back in a separate step. The constructor takes the snapshot, Check validates it on OK, Take
 * turns it into a Result, and the static Apply sends that to the instrument. Until Apply runs,
 * this class itself changes nothing in the instrument.
 */
#include "orbitrax/dialogs/CClockDialog.h"

#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

namespace {

// Three reference sources share one radio button, so this mapping loses which of them was set.
CClockDialog::Source RadioOf(orbitrax::ClockSource s) {
    using S = orbitrax::ClockSource;
    switch (s) {
        case S::ExtRef10MHz:
        case S::ExtRef27MHz:
        case S::ExtRefIfft: return CClockDialog::Source::ExtRef;
        case S::ExtParallel: return CClockDialog::Source::ExtParallel;
        case S::ExtSerial: return CClockDialog::Source::ExtSerial;
        default: return CClockDialog::Source::Internal;
    }
}

}  // namespace

CClockDialog::CClockDialog(const CInstrument& instrument, Hooks hooks) : m_hooks(std::move(hooks)) {
    const InstrumentSettings& s = instrument.Settings();
    m_rate.Show({s.m_rateNum, s.m_rateDen});
    m_port310m = instrument.Is310mPortMode();
    // An ISDB-T file locks the rate only with the modulator board fitted; the 310M port locks it
    // for every file.
    m_rateLocked = m_port310m ||
                   (s.m_isdbtFile && instrument.OptionBoard() == orbitrax::OptionBoard::IsdbtModulator);
    // The exact source is kept beside the radio button so that Take can pass it on when resolving
    // the reference.
    m_currentSource = s.m_clockSource;
    m_source = RadioOf(s.m_clockSource);
    m_reference = ReferenceChoice::From(s);
    m_esRateFixed = s.m_esRateFixed;
    m_defaultRate = {s.m_defaultRateNum, s.m_defaultRateDen};
    m_defaultPacketSize = s.m_defaultPacketSize;
    m_packetSize = s.m_packetSize;
}

void CClockDialog::ChooseSource(Source source) {
    // A refused choice leaves the earlier source selected.
    if (!ExternalClocksEnabled() && (source == Source::ExtParallel || source == Source::ExtSerial)) return;
    m_source = source;
}

void CClockDialog::DefaultRate() {
    RateRatio ratio;
    if (!m_hooks.defaultClock || !m_hooks.defaultClock(ratio)) return;
    // The new default is kept even when the rate is locked, because Check compares against it.
    m_defaultRate = ratio;
    if (!m_rateLocked) m_rate.Show(ratio);
}

void CClockDialog::ChooseReference() {
    // The hook edits a copy, so a cancelled dialog leaves the current reference alone.
    ReferenceChoice choice = m_reference;
    if (ReferenceEnabled() && m_hooks.externalReference && m_hooks.externalReference(choice)) m_reference = choice;
}

const char* CClockDialog::Check() {
    if (const char* e = m_rate.Commit()) return e;
    if (const char* e = m_rate.CheckRange()) return e;
    // The comparison is skipped unless both packet sizes are positive, which also keeps the
    // unsigned casts from wrapping.
    if (m_esRateFixed && m_packetSize > 0 && m_defaultPacketSize > 0 &&
        !EsRateFixedAllows(m_defaultRate, uint32_t(m_defaultPacketSize), uint32_t(m_packetSize), m_rate.Mbps()))
        return kSlowerThanOriginal;
    return nullptr;
}

CClockDialog::Result CClockDialog::Take() const {
    Result r;
    r.ratio = m_rate.Ratio();
    r.reference = m_reference;
    r.esRateFixed = m_esRateFixed;
    using S = orbitrax::ClockSource;
    switch (m_source) {
        case Source::Internal: r.source = S::Internal; break;
        // The radio button alone does not name the clock source here; the reference choice decides
        // it.
        case Source::ExtRef: r.source = m_reference.Source(m_currentSource); break;
        case Source::ExtParallel: r.source = S::ExtParallel; break;
        case Source::ExtSerial: r.source = S::ExtSerial; break;
    }
    return r;
}

// Calls only the setters whose value differs: if just the rate changed, SetRate is the single
// call. The reference goes before the clock source that may use it. A refusal stops the sequence,
// and the steps already taken are not undone here.
int CClockDialog::Apply(CInstrument& instrument, const Result& r) {
    const InstrumentSettings& s = instrument.Settings();
    const ReferenceChoice stored = ReferenceChoice::From(s);
    if (stored.select != r.reference.select || stored.ratio != r.reference.ratio) {
        if (int rc = instrument.SetExternalReference(r.reference.select, r.reference.ratio.num, r.reference.ratio.den);
            rc < 0)
            return rc;
    }
    if (RateRatio{s.m_rateNum, s.m_rateDen} != r.ratio) {
        if (int rc = instrument.SetRate(r.ratio.num, r.ratio.den); rc < 0) return rc;
    }
    if (s.m_clockSource != r.source) {
        if (int rc = instrument.SetClockSource(r.source); rc < 0) return rc;
    }
    if (s.m_esRateFixed != r.esRateFixed) return instrument.SetEsRateFixed(r.esRateFixed);
    return 0;
}

}  // namespace orbitrax::dialogs
