#pragma once
// The instrument's record side: the option interface's settings as the input monitor and a capture read
// them. A change in Record mode is refused during a capture (with the error beep) and otherwise restarts
// the input monitor with the new value, putting the old one back if that fails. On the Univ I/F in
// Record mode the instrument asks before it moves a related setting: LVDS needs differential receive,
// termination off needs a parallel format, single-ended receive needs ECL or TTL and termination.

#include <functional>

#include "orbitrax/app/InstrumentSettings.h"

class CInstrument;

class CRecordSide {
public:
    explicit CRecordSide(CInstrument& instrument) : m_inst(instrument) {}

    int SetLevel(orbitrax::SignalLevel level);
    int SetFormat(DataFormat format);
    int SetClockRising(bool rising);
    int SetTermination(bool on);
    int SetSingleEnded(bool singleEnded);
    int SetExpansionIn(bool on);
    int SetThroughOut(bool on);
    int SetUsePsync(bool on);
    int SetRecordFromSpi(bool spi);
    int SetIgnoreDvalid(bool ignore);
    int SetExternalStartStop(TriggerEdge edge);

    // Applies `change` to the option-interface fields under the rules above.
    int Change(const std::function<void()>& change);
    // Before a capture or an input start on the Univ I/F: LVDS sets differential receive, a serial format
    // switches termination on.
    void PrepareInputStart();

private:
    // The fields a change may touch, to put back.
    struct Saved {
        InstrumentSettings settings;
        Ieee1394PortSettings ieee1394;
    };
    Saved Save() const;
    void Restore(const Saved& saved);
    bool CaptureRefuses() const;
    InstrumentSettings& S();

    CInstrument& m_inst;
};
