/*
 * Puts a callable member in place of each dialog, so that code which opens dialogs can run without
 * a window. A test assigns the callables it needs, then runs the code; each override counts the
 * opening and passes the caller's controller by reference to its callable. What the callable fills
 * in is therefore what the caller finds afterwards, and its return value is the dialog's answer
 * where the seam has one. A callable left empty acts as Cancel.
 */
#pragma once
// A wired instrument for the dialog controllers, and a dialog seam that answers from a script: each
// dialog runs the given step (which fills the controller and presses OK through Accept), or is cancelled.

#include <functional>

#include "orbitrax/dialogs/IInstrumentDialogs.h"
#include "tests/orbitrax/app/InstrumentFixture.h"

namespace orbitrax::dialogs::test {

// Returns the dialog's answer, true for OK and false for Cancel. It may stay empty, since Run
// tests it before the call.
template <class D>
using Step = std::function<bool(D&)>;

class ScriptedDialogs : public IInstrumentDialogs {
public:
    Step<CClockDialog> clock;
    Step<CDefaultClockDialog> defaultClock;
    Step<CExternalReferenceDialog> externalReference;
    Step<CIsdbDialog> isdb;
    Step<CTargetDialog> target;
    Step<CTimerDialog> timer;
    Step<CTimerWaitDialog> timerWait;
    Step<CStartStopDialog> startStop;
    Step<CNonTsSyncDialog> nonTsSync;
    Step<CPcrInitialDialog> pcrInitial;
    // Answers with a StressChoice rather than a bool, so it is no Step, and its override has to do
    // the counting and the empty test itself.
    std::function<StressChoice(CPcrInaccuracyDialog&)> pcrInaccuracy;
    Step<CIsdbtInfoDialog> isdbtInfo;
    Step<CRfParameterDialog> rfParameter;
    Step<CIsdbtClockSourceDialog> isdbtClockSource;
    Step<CCalibrationPasswordDialog> calibrationPassword;
    Step<CCalibrationDialog> calibration;
    Step<COthersDialog> others;
    Step<CTdtTotDialog> tdtTot;
    Step<CCommunicationDialog> communication;
    // Gets a const controller and returns nothing: a test can look at the status shown but not
    // answer.
    std::function<void(const CStatusDialog&)> status;
    Step<C1394ConnectDialog> ieee1394Connect;
    Step<C1394ProbeDialog> ieee1394Probe;
    // One count for all dialogs together, cancelled ones included, so a test can see an opening
    // without assigning a step.
    int opened = 0;

    bool Clock(CClockDialog& d) override { return Run(clock, d); }
    bool DefaultClock(CDefaultClockDialog& d) override { return Run(defaultClock, d); }
    bool ExternalReference(CExternalReferenceDialog& d) override { return Run(externalReference, d); }
    bool Isdb(CIsdbDialog& d) override { return Run(isdb, d); }
    bool Target(CTargetDialog& d) override { return Run(target, d); }
    bool Timer(CTimerDialog& d) override { return Run(timer, d); }
    bool TimerWait(CTimerWaitDialog& d) override { return Run(timerWait, d); }
    bool StartStop(CStartStopDialog& d) override { return Run(startStop, d); }
    bool NonTsSync(CNonTsSyncDialog& d) override { return Run(nonTsSync, d); }
    bool PcrInitial(CPcrInitialDialog& d) override { return Run(pcrInitial, d); }
    StressChoice PcrInaccuracy(CPcrInaccuracyDialog& d) override {
        ++opened;
        return pcrInaccuracy ? pcrInaccuracy(d) : StressChoice::Cancel;
    }
    // The seam returns nothing here, so the step's answer is dropped; Calibration does the same.
    void IsdbtInfo(CIsdbtInfoDialog& d) override { Run(isdbtInfo, d); }
    bool RfParameter(CRfParameterDialog& d) override { return Run(rfParameter, d); }
    bool IsdbtClockSource(CIsdbtClockSourceDialog& d) override { return Run(isdbtClockSource, d); }
    bool CalibrationPassword(CCalibrationPasswordDialog& d) override { return Run(calibrationPassword, d); }
    void Calibration(CCalibrationDialog& d) override { Run(calibration, d); }
    bool Others(COthersDialog& d) override { return Run(others, d); }
    bool TdtTot(CTdtTotDialog& d) override { return Run(tdtTot, d); }
    bool Communication(CCommunicationDialog& d) override { return Run(communication, d); }
    void Status(const CStatusDialog& d) override {
        ++opened;
        if (status) status(d);
    }
    bool Ieee1394Connect(C1394ConnectDialog& d) override { return Run(ieee1394Connect, d); }
    bool Ieee1394Probe(C1394ProbeDialog& d) override { return Run(ieee1394Probe, d); }

private:
    template <class D>
    bool Run(const Step<D>& step, D& d) {
        // Counted before the step runs, so a step that looks at the count finds its own dialog
        // included.
        ++opened;
        return step ? step(d) : false;
    }
};

}  // namespace orbitrax::dialogs::test
