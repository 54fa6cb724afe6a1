/*
 * Turns each dialog request into a short-lived Qt view over the caller's controller and waits
 * until the user, or the driver given to SetDriver, ends it. Each method builds its view on the
 * stack, passes it to Run and hands back the outcome, if it returns one. The view is gone when the
 * method returns, so whatever the caller needs must be in the controller or the return value by
 * then. All views share m_parent, and those that take m_ui share the one UserInterface.
 */
#include "orbitrax/dialogs/qt/CQtInstrumentDialogs.h"

#include <QDialog>

#include "orbitrax/dialogs/controls/qt/ModalRun.h"
#include "orbitrax/dialogs/qt/CQt1394ConnectDialog.h"
#include "orbitrax/dialogs/qt/CQt1394ProbeDialog.h"
#include "orbitrax/dialogs/qt/CQtCalibrationDialog.h"
#include "orbitrax/dialogs/qt/CQtCalibrationPasswordDialog.h"
#include "orbitrax/dialogs/qt/CQtClockDialog.h"
#include "orbitrax/dialogs/qt/CQtCommunicationDialog.h"
#include "orbitrax/dialogs/qt/CQtDefaultClockDialog.h"
#include "orbitrax/dialogs/qt/CQtExternalReferenceDialog.h"
#include "orbitrax/dialogs/qt/CQtIsdbDialog.h"
#include "orbitrax/dialogs/qt/CQtIsdbtClockSourceDialog.h"
#include "orbitrax/dialogs/qt/CQtIsdbtInfoDialog.h"
#include "orbitrax/dialogs/qt/CQtNonTsSyncDialog.h"
#include "orbitrax/dialogs/qt/CQtOthersDialog.h"
#include "orbitrax/dialogs/qt/CQtPcrInaccuracyDialog.h"
#include "orbitrax/dialogs/qt/CQtPcrInitialDialog.h"
#include "orbitrax/dialogs/qt/CQtRfParameterDialog.h"
#include "orbitrax/dialogs/qt/CQtStartStopDialog.h"
#include "orbitrax/dialogs/qt/CQtStatusDialog.h"
#include "orbitrax/dialogs/qt/CQtTargetDialog.h"
#include "orbitrax/dialogs/qt/CQtTdtTotDialog.h"
#include "orbitrax/dialogs/qt/CQtTimerDialog.h"

namespace orbitrax::dialogs::qt {

// Reduces both ways of running to one answer: true only if the dialog finished with Accepted,
// false for any other result code.
bool CQtInstrumentDialogs::Run(QDialog& dialog) {
    if (m_driver) {
        // show() does not block, so the driver is called with the view already visible, which
        // matters for anything that depends on visibility or focus.
        dialog.show();
        // m_driver stays set after the call, so the same driver meets later dialogs too until
        // SetDriver replaces it. An empty driver switches back to the modal run.
        m_driver(dialog);
        // A dialog's result starts as Rejected, so a driver that returns without ending the dialog
        // yields false.
        return dialog.result() == QDialog::Accepted;
    }
    return ExecModal(dialog) == QDialog::Accepted;
}

bool CQtInstrumentDialogs::Clock(CClockDialog& d) {
    // Although v has a parent, it lives on the stack: its destructor takes it off the parent's
    // child list, so Qt does not delete it a second time.
    CQtClockDialog v(d, m_ui, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::DefaultClock(CDefaultClockDialog& d) {
    CQtDefaultClockDialog v(d, m_ui, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::ExternalReference(CExternalReferenceDialog& d) {
    CQtExternalReferenceDialog v(d, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::Isdb(CIsdbDialog& d) {
    CQtIsdbDialog v(d, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::Target(CTargetDialog& d) {
    CQtTargetDialog v(d, m_ui, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::Timer(CTimerDialog& d) {
    CQtTimerDialog v(d, m_ui, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::TimerWait(CTimerWaitDialog& d) {
    CQtTimerWaitDialog v(d, m_ui, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::StartStop(CStartStopDialog& d) {
    CQtStartStopDialog v(d, m_ui, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::NonTsSync(CNonTsSyncDialog& d) {
    CQtNonTsSyncDialog v(d, m_ui, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::PcrInitial(CPcrInitialDialog& d) {
    CQtPcrInitialDialog v(d, m_ui, m_parent);
    return Run(v);
}
StressChoice CQtInstrumentDialogs::PcrInaccuracy(CPcrInaccuracyDialog& d) {
    CQtPcrInaccuracyDialog v(d, m_ui, m_parent);
    // Apply and Undo both end in Accepted, so a true from Run is not enough and the view's Choice
    // tells them apart. Any other ending becomes Cancel.
    return Run(v) ? v.Choice() : StressChoice::Cancel;
}
void CQtInstrumentDialogs::IsdbtInfo(CIsdbtInfoDialog& d) {
    CQtIsdbtInfoDialog v(d, m_parent);
    // The view offers just an OK button, so its result carries no decision and is dropped.
    Run(v);
}
bool CQtInstrumentDialogs::RfParameter(CRfParameterDialog& d) {
    CQtRfParameterDialog v(d, m_ui, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::IsdbtClockSource(CIsdbtClockSourceDialog& d) {
    CQtIsdbtClockSourceDialog v(d, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::CalibrationPassword(CCalibrationPasswordDialog& d) {
    CQtCalibrationPasswordDialog v(d, m_ui, m_parent);
    return Run(v);
}
void CQtInstrumentDialogs::Calibration(CCalibrationDialog& d) {
    CQtCalibrationDialog v(d, m_parent);
    Run(v);
}
bool CQtInstrumentDialogs::Others(COthersDialog& d) {
    CQtOthersDialog v(d, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::TdtTot(CTdtTotDialog& d) {
    CQtTdtTotDialog v(d, m_ui, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::Communication(CCommunicationDialog& d) {
    CQtCommunicationDialog v(d, m_ui, m_parent);
    return Run(v);
}
void CQtInstrumentDialogs::Status(const CStatusDialog& d) {
    // The controller is const here, so the view gets read access only.
    CQtStatusDialog v(d, m_parent);
    Run(v);
}
bool CQtInstrumentDialogs::Ieee1394Connect(C1394ConnectDialog& d) {
    CQt1394ConnectDialog v(d, m_ui, m_parent);
    return Run(v);
}
bool CQtInstrumentDialogs::Ieee1394Probe(C1394ProbeDialog& d) {
    CQt1394ProbeDialog v(d, m_ui, m_parent);
    return Run(v);
}

}  // namespace orbitrax::dialogs::qt
