#pragma once
// The seam through which the frame opens the instrument's dialogs: the Qt face shows a modal view over
// the controller, tests answer from a script. A modal call returns true for OK; the view runs the
// controller's own OK (Accept) before it closes, so a refused OK keeps it open.

namespace orbitrax::dialogs {

class CClockDialog;
class CDefaultClockDialog;
class CExternalReferenceDialog;
class CIsdbDialog;
class CTargetDialog;
class CTimerDialog;
class CTimerWaitDialog;
class CStartStopDialog;
class CNonTsSyncDialog;
class CPcrInitialDialog;
class CPcrInaccuracyDialog;
class CIsdbtInfoDialog;
class CRfParameterDialog;
class CIsdbtClockSourceDialog;
class CCalibrationPasswordDialog;
class CCalibrationDialog;
class COthersDialog;
class CTdtTotDialog;
class CCommunicationDialog;
class CStatusDialog;
class C1394ConnectDialog;
class C1394ProbeDialog;

// How the PCR Inaccuracy dialog was left.
enum class StressChoice { Apply, Undo, Cancel };

class IInstrumentDialogs {
public:
    virtual ~IInstrumentDialogs() = default;
    virtual bool Clock(CClockDialog& d) = 0;
    virtual bool DefaultClock(CDefaultClockDialog& d) = 0;
    virtual bool ExternalReference(CExternalReferenceDialog& d) = 0;
    virtual bool Isdb(CIsdbDialog& d) = 0;
    virtual bool Target(CTargetDialog& d) = 0;
    virtual bool Timer(CTimerDialog& d) = 0;
    // The waiting dialog: true when the start time came, false when the user aborted.
    virtual bool TimerWait(CTimerWaitDialog& d) = 0;
    virtual bool StartStop(CStartStopDialog& d) = 0;
    virtual bool NonTsSync(CNonTsSyncDialog& d) = 0;
    virtual bool PcrInitial(CPcrInitialDialog& d) = 0;
    virtual StressChoice PcrInaccuracy(CPcrInaccuracyDialog& d) = 0;
    virtual void IsdbtInfo(CIsdbtInfoDialog& d) = 0;
    virtual bool RfParameter(CRfParameterDialog& d) = 0;
    virtual bool IsdbtClockSource(CIsdbtClockSourceDialog& d) = 0;
    virtual bool CalibrationPassword(CCalibrationPasswordDialog& d) = 0;
    // Ends with "Save" or "Cancel" as the controller allows.
    virtual void Calibration(CCalibrationDialog& d) = 0;
    virtual bool Others(COthersDialog& d) = 0;
    virtual bool TdtTot(CTdtTotDialog& d) = 0;
    virtual bool Communication(CCommunicationDialog& d) = 0;
    virtual void Status(const CStatusDialog& d) = 0;
    virtual bool Ieee1394Connect(C1394ConnectDialog& d) = 0;
    virtual bool Ieee1394Probe(C1394ProbeDialog& d) = 0;
};

}  // namespace orbitrax::dialogs
