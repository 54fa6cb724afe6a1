// CInstrument: the option-interface (record-side) setters and their consistency rules.
#include "orbitrax/app/CInstrument.h"

// State from before a change, kept so that a refused change can be undone. The settings are copied
// whole, but RestoreRecordSide picks only single fields out of them.
struct CInstrument::RecordSideValues {
    InstrumentSettings settings;
    Ieee1394PortSettings ieee1394;
};

CInstrument::RecordSideValues CInstrument::SaveRecordSide() const {
    return {m_s, m_ieee1394.Stored()};
}

// Every field that a setter writes through ChangeRecordSide has to be listed here; one left out
// would keep its new value after a refusal.
void CInstrument::RestoreRecordSide(const RecordSideValues& v) {
    // Only the option-interface fields go back; a play-side field is never part of this change.
    m_s.m_level = v.settings.m_level;
    m_s.m_format = v.settings.m_format;
    m_s.m_clockRising = v.settings.m_clockRising;
    m_s.m_termination = v.settings.m_termination;
    m_s.m_singleEnded = v.settings.m_singleEnded;
    m_s.m_expansionIn = v.settings.m_expansionIn;
    m_s.m_throughOut = v.settings.m_throughOut;
    m_s.m_usePsync = v.settings.m_usePsync;
    m_s.m_recordFromSpi = v.settings.m_recordFromSpi;
    m_s.m_ignoreDvalid = v.settings.m_ignoreDvalid;
    m_s.m_externalStartStop = v.settings.m_externalStartStop;
    m_ieee1394.m_partialTs = v.ieee1394.m_partialTs;
    m_ieee1394.m_inputAsi = v.ieee1394.m_inputAsi;
}

// Runs the setter's assignments between a snapshot and the checks. Outside Record mode the new
// values simply stay. In Record mode a running capture undoes them with a beep, and a running
// input monitor is restarted after the change; if that start fails, the old values return.
int CInstrument::ChangeRecordSide(const std::function<void()>& change) {
    const RecordSideValues old = SaveRecordSide();
    change();
    if (!IsRecordMode()) return kInstrumentOk;
    if (m_recording) {
        m_ui->Beep(BeepKind::Error);
        RestoreRecordSide(old);
        return kInstrumentRefused;
    }
    if (m_runThread) {
        m_engine->StopInputMonitor();
        const int rc = m_engine->StartInputMonitor();
        if (rc < 0) {
            // Back to the old setting, and the monitor with it, so the input is as it was.
            RestoreRecordSide(old);
            m_engine->StartInputMonitor();
            // The caller gets the code of the start that failed with the new values, not that of
            // the second start.
            return rc;
        }
    }
    return kInstrumentOk;
}

// Brings dependent fields into line on this board. The setters ask their questions only in Record
// mode, so in Play mode SetLevel can store LVDS while m_singleEnded is still 1; here that 1
// becomes 0. In the same way a serial format forces termination on.
void CInstrument::PrepareOptionInputStart() {
    if (m_optionBoard != kBoardUnivIf) return;
    if (m_s.m_level == kLevelLvds) m_s.m_singleEnded = 0;
    if (m_s.m_format == kFormatSerial) m_s.m_termination = 1;
}

namespace {

// A capture refuses every change before any question is asked.
bool CaptureRefuses(const CInstrument& inst) {
    return inst.IsRecordMode() && inst.IsRecording();
}

}  // namespace

int CInstrument::SetLevel(int level) {
    if (level < kLevelEcl || level > kLevelLvds) return kInstrumentRefused;
    if (level == kLevelLvds && m_optionBoard == kBoardBncIf) return kInstrumentRefused;  // no LVDS there
    // The empty change alters nothing; it goes through ChangeRecordSide only to get the beep and
    // the refusal code from there.
    if (CaptureRefuses(*this)) return ChangeRecordSide([] {});
    // The follow-up value stays in a local until the question is answered, so Cancel leaves the
    // settings untouched and play running.
    int singleEnded = m_s.m_singleEnded;
    if (IsRecordMode() && m_optionBoard == kBoardUnivIf && level == kLevelLvds && singleEnded) {
        if (m_ui->Ask(MessageKind::Information, "A setup is changed to Receive: Differential.",
                      Buttons::OkCancel, Answer::Ok) != Answer::Ok)
            return kInstrumentRefused;
        singleEnded = 0;
    }
    StopPlayForChange();
    // Both fields go into one change, so a failed monitor start takes both back together.
    return ChangeRecordSide([&] {
        m_s.m_level = level;
        m_s.m_singleEnded = singleEnded;
    });
}

// Serial is accepted here without a question even when termination is off; PrepareOptionInputStart
// turns termination on for the universal board.
int CInstrument::SetFormat(int format) {
    if (format != kFormatParallel && format != kFormatSerial) return kInstrumentRefused;
    StopPlayForChange();
    return ChangeRecordSide([&] { m_s.m_format = format; });
}

int CInstrument::SetClockRising(bool rising) {
    StopPlayForChange();
    return ChangeRecordSide([&] { m_s.m_clockRising = rising; });
}

int CInstrument::SetTermination(bool on) {
    if (CaptureRefuses(*this)) return ChangeRecordSide([] {});
    int format = m_s.m_format;
    // Only switching termination off under a serial format needs an answer; switching it on fits
    // either format.
    if (IsRecordMode() && m_optionBoard == kBoardUnivIf && !on && format == kFormatSerial) {
        if (m_ui->Ask(MessageKind::Information, "A setup is changed to Format: Parallel", Buttons::OkCancel,
                      Answer::Ok) != Answer::Ok)
            return kInstrumentRefused;
        format = kFormatParallel;
    }
    return ChangeRecordSide([&] {
        m_s.m_termination = on;
        m_s.m_format = format;
    });
}

// Up to two questions are asked, one after the other. From LVDS with termination off, Yes and then
// OK give ECL with termination 1. Cancel at either question leaves all three fields as they were,
// because only locals have changed by then.
int CInstrument::SetSingleEnded(bool singleEnded) {
    if (CaptureRefuses(*this)) return ChangeRecordSide([] {});
    int level = m_s.m_level;
    int termination = m_s.m_termination;
    if (IsRecordMode() && m_optionBoard == kBoardUnivIf && singleEnded) {
        if (level == kLevelLvds) {
            switch (m_ui->Ask(MessageKind::Information,
                              "A setup is changed to Level: ECL or TTL\n\tYes: ECL\n\tNo:  TTL",
                              Buttons::YesNoCancel, Answer::Yes)) {
                case Answer::Yes:
                    level = kLevelEcl;
                    break;
                case Answer::No:
                    level = kLevelTtl;
                    break;
                default:
                    return kInstrumentRefused;
            }
        }
        if (!termination) {
            if (m_ui->Ask(MessageKind::Information, "A setup is changed to Termination:ON", Buttons::OkCancel,
                          Answer::Ok) != Answer::Ok)
                return kInstrumentRefused;
            termination = 1;
        }
    }
    return ChangeRecordSide([&] {
        m_s.m_singleEnded = singleEnded;
        m_s.m_level = level;
        m_s.m_termination = termination;
    });
}

int CInstrument::SetExpansionIn(bool on) {
    return ChangeRecordSide([&] { m_s.m_expansionIn = on; });
}

int CInstrument::SetThroughOut(bool on) {
    // ChangeRecordSide would only store the value outside Record mode, so this branch tells the
    // engine itself and puts the old value back on a negative code. Codes above zero are reported
    // as kInstrumentOk.
    if (!IsRecordMode()) {
        StopPlayForChange();
        const int old = m_s.m_throughOut;
        m_s.m_throughOut = on;
        // In Play mode the board's through-out follows at once.
        const int rc = m_engine->SetThroughOut(on);
        if (rc < 0) m_s.m_throughOut = old;
        return rc < 0 ? rc : kInstrumentOk;
    }
    return ChangeRecordSide([&] { m_s.m_throughOut = on; });
}

int CInstrument::SetUsePsync(bool on) {
    return ChangeRecordSide([&] { m_s.m_usePsync = on; });
}

int CInstrument::SetRecordFromSpi(bool spi) {
    // With no option board SPI is the only source left; ApplyAfterLoad forces the same value after
    // a preset load.
    if (!spi && m_optionBoard == kBoardNone) {
        m_ui->Beep(BeepKind::Error);
        return kInstrumentRefused;
    }
    return ChangeRecordSide([&] { m_s.m_recordFromSpi = spi; });
}

int CInstrument::SetIgnoreDvalid(bool ignore) {
    return ChangeRecordSide([&] { m_s.m_ignoreDvalid = ignore; });
}

int CInstrument::SetExternalStartStop(int edge) {
    // ApplyAfterLoad arms the trigger with 1 or 2 and treats other values as 0; here they are
    // refused before they are stored.
    if (edge < 0 || edge > 2) return kInstrumentRefused;
    StopPlayForChange();
    return ChangeRecordSide([&] { m_s.m_externalStartStop = edge; });
}

// ---- SMPTE 310M port mode ----

int CInstrument::Enter310mPort() {
    m_s.m_rateNum = kVsbRateNum;
    m_s.m_rateDen = m_smpte310m.RateDen();
    m_s.m_packetSize = 188;
    m_s.m_sync = kSyncTsPacket;
    // Copies are handed over, so m_s keeps its rate even if ProgramRate alters its arguments.
    uint32_t num = m_s.m_rateNum, den = m_s.m_rateDen;
    const int rc = m_engine->ProgramRate(num, den);
    StopPlayForChange();
    // Refreshed even when ProgramRate failed, because the packet size and rate in m_s have changed
    // by then.
    RefreshPane(orbitrax::kPanePacketSize);
    RefreshPane(orbitrax::kPaneRate);
    return rc < 0 ? rc : kInstrumentOk;
}
