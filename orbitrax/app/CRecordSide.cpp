/*
 * Guards changes to the option-interface settings while the instrument may be monitoring or
 * capturing. The setters first refuse or complete a combination, sometimes by asking the user, and
 * then hand a small function to Change, which runs it against the settings held by CInstrument.
 * Change takes a snapshot first, so that a capture in progress or a failed monitor restart can be
 * undone by Restore. Through-out in Play mode is the exception: it goes straight to the engine
 * with its own rollback.
 */
#include "orbitrax/app/CRecordSide.h"

#include "orbitrax/app/CInstrument.h"

namespace {

using orbitrax::OptionBoard;
using orbitrax::SignalLevel;

constexpr char kToDifferential[] = "A setup is changed to Receive: Differential.";
constexpr char kToParallel[] = "A setup is changed to Format: Parallel";
// The answers named in this text must match the switch in SetSingleEnded, where Yes selects ECL
// and No selects TTL.
constexpr char kToEclOrTtl[] = "A setup is changed to Level: ECL or TTL\n\tYes: ECL\n\tNo:  TTL";
constexpr char kToTerminationOn[] = "A setup is changed to Termination:ON";

}  // namespace

// Gives write access to the instrument's own settings, so an assignment through it takes effect at
// once and is undone only if Restore covers that field.
InstrumentSettings& CRecordSide::S() { return m_inst.m_s; }

// The snapshot holds values, not references, so it still has the old settings after the change has
// run.
CRecordSide::Saved CRecordSide::Save() const {
    return {m_inst.Settings(), m_inst.Ieee1394().Stored()};
}

// A setter that starts writing another field through Change must have that field added here,
// otherwise a refused or failed change would leave the new value behind.
void CRecordSide::Restore(const Saved& v) {
    // Only the option-interface fields go back; a play-side field is never part of this change.
    InstrumentSettings& s = S();
    s.m_level = v.settings.m_level;
    s.m_format = v.settings.m_format;
    s.m_clockRising = v.settings.m_clockRising;
    s.m_termination = v.settings.m_termination;
    s.m_singleEnded = v.settings.m_singleEnded;
    s.m_expansionIn = v.settings.m_expansionIn;
    s.m_throughOut = v.settings.m_throughOut;
    s.m_usePsync = v.settings.m_usePsync;
    s.m_recordFromSpi = v.settings.m_recordFromSpi;
    s.m_ignoreDvalid = v.settings.m_ignoreDvalid;
    s.m_externalStartStop = v.settings.m_externalStartStop;
    // The current port block is read again and only two fields are overlaid, so its other fields
    // keep what they hold now rather than what they held at the snapshot.
    Ieee1394PortSettings ieee1394 = m_inst.Ieee1394().Stored();
    ieee1394.m_partialTs = v.ieee1394.m_partialTs;
    ieee1394.m_inputAsi = v.ieee1394.m_inputAsi;
    m_inst.Ieee1394().Restore(ieee1394);
}

// Runs the change synchronously, which is why the setters can pass lambdas that capture their
// locals by reference. Outside Record mode the new values are just stored and the engine is not
// touched.
int CRecordSide::Change(const std::function<void()>& change) {
    const Saved old = Save();
    change();
    if (!m_inst.IsRecordMode()) return kInstrumentOk;
    // The change has already been written at this point, so the refusal has to restore as well as
    // beep. With an empty change, as passed when CaptureRefuses is true, only the beep and the
    // refusal code remain.
    if (m_inst.IsRecording()) {
        m_inst.Ui().Beep(BeepKind::Error);
        Restore(old);
        return kInstrumentRefused;
    }
    // Without a running thread there is no monitor to restart, and the stored values wait for the
    // next start.
    if (m_inst.IsRunThreadRunning()) {
        InstrumentEngine& engine = m_inst.Engine();
        engine.StopInputMonitor();
        const int rc = engine.StartInputMonitor();
        if (rc < 0) {
            // Back to the old setting, and the monitor with it, so the input is as it was.
            Restore(old);
            engine.StartInputMonitor();
            // The caller gets the code of the start that failed with the new setting, not the
            // result of the second start.
            return rc;
        }
    }
    return kInstrumentOk;
}

// Corrects the settings directly, without a question and without Change, so it neither restarts
// the monitor nor beeps. The two rules are independent: LVDS with a serial format ends with both
// differential receive and termination on.
void CRecordSide::PrepareInputStart() {
    if (m_inst.OptionBoard() != OptionBoard::UnivIf) return;
    InstrumentSettings& s = S();
    if (s.m_level == SignalLevel::Lvds) s.m_singleEnded = false;
    if (s.m_format == DataFormat::Serial) s.m_termination = true;
}

// A capture refuses every change before any question is asked.
bool CRecordSide::CaptureRefuses() const {
    return m_inst.IsRecordMode() && m_inst.IsRecording();
}

int CRecordSide::SetLevel(SignalLevel level) {
    if (!IsValid(level)) return kInstrumentRefused;
    // LVDS is refused on the BNC I/F in every mode, without a question or a beep.
    if (level == SignalLevel::Lvds && m_inst.OptionBoard() == OptionBoard::BncIf) return kInstrumentRefused;
    // The empty change lets Change give its usual beep and refusal before the user is asked about
    // something that could not be done anyway.
    if (CaptureRefuses()) return Change([] {});
    const InstrumentSettings& s = m_inst.Settings();
    bool singleEnded = s.m_singleEnded;
    if (m_inst.IsRecordMode() && m_inst.OptionBoard() == OptionBoard::UnivIf && level == SignalLevel::Lvds &&
        singleEnded) {
        if (m_inst.Ui().Ask(MessageKind::Information, kToDifferential, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
            return kInstrumentRefused;
        singleEnded = false;
    }
    // Playback is stopped only after the refusals and the question, so a cancelled change does not
    // interrupt it.
    m_inst.StopPlayForChange();
    // Both fields go into one change and are rolled back together. For example, choosing LVDS
    // while single-ended, answered with OK, stores LVDS and differential; if the monitor then
    // fails to start, both old values return.
    return Change([&] {
        S().m_level = level;
        S().m_singleEnded = singleEnded;
    });
}

// Asks nothing, unlike SetTermination: a serial format chosen with termination off on the Univ I/F
// is settled by PrepareInputStart, which switches termination on.
int CRecordSide::SetFormat(DataFormat format) {
    if (!IsValid(format)) return kInstrumentRefused;
    m_inst.StopPlayForChange();
    return Change([&] { S().m_format = format; });
}

int CRecordSide::SetClockRising(bool rising) {
    m_inst.StopPlayForChange();
    return Change([&] { S().m_clockRising = rising; });
}

int CRecordSide::SetTermination(bool on) {
    if (CaptureRefuses()) return Change([] {});
    // Works on a local copy, so a cancelled question leaves the stored format alone. Switching
    // termination off with a serial format, answered with OK, stores off and parallel together.
    DataFormat format = m_inst.Settings().m_format;
    if (m_inst.IsRecordMode() && m_inst.OptionBoard() == OptionBoard::UnivIf && !on && format == DataFormat::Serial) {
        if (m_inst.Ui().Ask(MessageKind::Information, kToParallel, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
            return kInstrumentRefused;
        format = DataFormat::Parallel;
    }
    return Change([&] {
        S().m_termination = on;
        S().m_format = format;
    });
}

int CRecordSide::SetSingleEnded(bool singleEnded) {
    if (CaptureRefuses()) return Change([] {});
    // The answers are collected in locals and stored only at the end. From LVDS with termination
    // off, No and then OK gives TTL, termination on and single-ended; cancelling the second
    // question also drops the TTL choice.
    SignalLevel level = m_inst.Settings().m_level;
    bool termination = m_inst.Settings().m_termination;
    if (m_inst.IsRecordMode() && m_inst.OptionBoard() == OptionBoard::UnivIf && singleEnded) {
        if (level == SignalLevel::Lvds) {
            switch (m_inst.Ui().Ask(MessageKind::Information, kToEclOrTtl, Buttons::YesNoCancel, Answer::Yes)) {
                case Answer::Yes:
                    level = SignalLevel::Ecl;
                    break;
                case Answer::No:
                    level = SignalLevel::Ttl;
                    break;
                default:
                    return kInstrumentRefused;
            }
        }
        if (!termination) {
            if (m_inst.Ui().Ask(MessageKind::Information, kToTerminationOn, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
                return kInstrumentRefused;
            termination = true;
        }
    }
    return Change([&] {
        S().m_singleEnded = singleEnded;
        S().m_level = level;
        S().m_termination = termination;
    });
}

int CRecordSide::SetExpansionIn(bool on) {
    return Change([&] { S().m_expansionIn = on; });
}

int CRecordSide::SetThroughOut(bool on) {
    if (!m_inst.IsRecordMode()) {
        m_inst.StopPlayForChange();
        const bool old = m_inst.Settings().m_throughOut;
        S().m_throughOut = on;
        // In Play mode the board's through-out follows at once.
        const int rc = m_inst.Engine().SetThroughOut(on);
        // Only the stored flag is put back when the engine reports a failure, so that the settings
        // do not claim a state that was not accepted.
        if (rc < 0) S().m_throughOut = old;
        return rc < 0 ? rc : kInstrumentOk;
    }
    return Change([&] { S().m_throughOut = on; });
}

int CRecordSide::SetUsePsync(bool on) {
    return Change([&] { S().m_usePsync = on; });
}

int CRecordSide::SetRecordFromSpi(bool spi) {
    // With no option board fitted, SPI is the only source that can be chosen, so switching away
    // from it is refused in any mode.
    if (!spi && m_inst.OptionBoard() == OptionBoard::None) {
        m_inst.Ui().Beep(BeepKind::Error);
        return kInstrumentRefused;
    }
    return Change([&] { S().m_recordFromSpi = spi; });
}

int CRecordSide::SetIgnoreDvalid(bool ignore) {
    return Change([&] { S().m_ignoreDvalid = ignore; });
}

int CRecordSide::SetExternalStartStop(TriggerEdge edge) {
    if (!IsValid(edge)) return kInstrumentRefused;
    m_inst.StopPlayForChange();
    return Change([&] { S().m_externalStartStop = edge; });
}
