/*
 * Translates the instrument's settings into calls on the card library and the clock programmer.
 * Starting the input monitor pushes the whole set of option settings to the card, while the other
 * methods each serve one request. Negative results are passed back as they come, and rates travel
 * as numerator and denominator pairs that are replaced only on success.
 */
#include "orbitrax/app/CardInstrumentEngine.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/CardLibrary.h"
#include "orbitrax/engine/ClockProgrammer.h"
#include "orbitrax/engine/RateRatio.h"

namespace {

// Any value other than the three listed gives a multiplier of 1.
int PiMultiplier(int piClock) {
    switch (piClock) {
        case kPiClockX2:
            return 2;
        case kPiClockX4:
            return 4;
        case kPiClockX8:
            return 8;
        default:
            return 1;
    }
}

}  // namespace

int CardInstrumentEngine::StartInputMonitor() {
    // Runs before the settings are used below, so whatever it adjusts in them is what the card
    // receives.
    m_inst.PrepareOptionInputStart();
    const InstrumentSettings& s = m_inst.Settings();
    // Each option setter does nothing on a board it is not for.
    int rc = m_card.SetOptionLevel(static_cast<orbitrax::SignalLevel>(s.m_level), s.m_termination != 0);
    // Each step runs only if the ones before it succeeded, and the first negative code is
    // returned. Settings already written to the card are not undone here; CRecordSide::Change
    // recovers by restoring the old values and starting again.
    if (rc >= 0) rc = m_card.SetOptionSerialFormat(s.m_format == kFormatSerial);
    // The setter takes the opposite sense to the stored flag, so a rising clock is passed as
    // false.
    if (rc >= 0) rc = m_card.SetOptionClockEdge(!s.m_clockRising);
    if (rc >= 0) rc = m_card.SetOptionTermination(s.m_termination != 0);
    if (rc >= 0) rc = m_card.SetOptionReceiveSingleEnded(s.m_singleEnded != 0);
    if (rc >= 0) rc = m_card.SetOptionRecordPsync(s.m_usePsync != 0);
    if (rc >= 0) rc = m_card.SetOptionExpansionIn(s.m_expansionIn != 0);
    if (rc >= 0) rc = m_card.SetOptionThroughOut(s.m_throughOut != 0);
    // The PI clock choice counts only for an ISDB-T file; otherwise the multiplier is forced to 1,
    // whatever is stored.
    if (rc >= 0) rc = m_card.SetOptionPiClock(s.m_isdbtFile ? PiMultiplier(s.m_piClock) : 1);
    if (rc >= 0) rc = m_card.SetModeBit(orbitrax::ModeBit::IgnoreDvalid, s.m_ignoreDvalid != 0);
    if (rc >= 0) rc = m_card.SetModeBit(orbitrax::ModeBit::OutputDisable, s.m_recordFromSpi != 0);
    return rc < 0 ? rc : 0;
}

// The rate comes from the stored settings and not from the caller, so a new rate must be stored
// before this is called.
int CardInstrumentEngine::ApplyClockSource(int source) {
    const InstrumentSettings& s = m_inst.Settings();
    const orbitrax::RateRatio rate{s.m_rateNum, s.m_rateDen};
    return m_clock.ProgramReferenceClock(source, rate, m_inst.Is310mPortMode());
}

int CardInstrumentEngine::ProgramRate(uint32_t& num, uint32_t& den) {
    orbitrax::RateRatio made;
    const int rc = orbitrax::ProgramPlayRate(m_clock, num, den, made);
    if (rc < 0) return rc;
    // The caller's ratio is overwritten with the one actually made, which may differ from the
    // request. After a failure it still holds the request.
    num = made.num;
    den = made.den;
    return 0;
}

int CardInstrumentEngine::RateToRatio(double mbps, uint32_t& num, uint32_t& den) {
    orbitrax::RateRatio r;
    const int rc = orbitrax::RateToRatio(mbps, r);
    if (rc < 0) return rc;
    num = r.num;
    den = r.den;
    return 0;
}

int CardInstrumentEngine::ArmExternalTrigger(int edge) {
    if (edge == 1 || edge == 2) {
        // The edge is chosen before arming, so the trigger is never armed here on the previous
        // edge. Edge 1 clears the falling-edge bit, 2 sets it, and any other value disarms.
        const int rc = m_card.SetModeBit(orbitrax::ModeBit::FallingEdge, edge == 2);
        if (rc < 0) return rc;
        return m_card.ArmExternalTrigger(true);
    }
    return m_card.ArmExternalTrigger(false);
}

// Writes this one option without the rest of the sequence in StartInputMonitor, so it can change
// alone.
int CardInstrumentEngine::SetThroughOut(bool on) {
    return m_card.SetOptionThroughOut(on);
}
