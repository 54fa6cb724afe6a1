#pragma once
// The Qt side of the dialog seam: each call shows the view over the controller as a modal dialog. A
// test hands in a driver that works the open view (fills it, presses its buttons) instead of a user.

#include <QWidget>
#include <functional>

#include "orbitrax/dialogs/IInstrumentDialogs.h"

class QDialog;
class UserInterface;

namespace orbitrax::dialogs::qt {

class CQtInstrumentDialogs : public IInstrumentDialogs {
public:
    // Runs with the view shown; it must end the dialog (accept() or reject()).
    using Driver = std::function<void(QDialog&)>;

    CQtInstrumentDialogs(UserInterface& ui, QWidget* parent = nullptr) : m_ui(ui), m_parent(parent) {}
    void SetDriver(Driver driver) { m_driver = std::move(driver); }

    bool Clock(CClockDialog& d) override;
    bool DefaultClock(CDefaultClockDialog& d) override;
    bool ExternalReference(CExternalReferenceDialog& d) override;
    bool Isdb(CIsdbDialog& d) override;
    bool Target(CTargetDialog& d) override;
    bool Timer(CTimerDialog& d) override;
    bool TimerWait(CTimerWaitDialog& d) override;
    bool StartStop(CStartStopDialog& d) override;
    bool NonTsSync(CNonTsSyncDialog& d) override;
    bool PcrInitial(CPcrInitialDialog& d) override;
    StressChoice PcrInaccuracy(CPcrInaccuracyDialog& d) override;
    void IsdbtInfo(CIsdbtInfoDialog& d) override;
    bool RfParameter(CRfParameterDialog& d) override;
    bool IsdbtClockSource(CIsdbtClockSourceDialog& d) override;
    bool CalibrationPassword(CCalibrationPasswordDialog& d) override;
    void Calibration(CCalibrationDialog& d) override;
    bool Others(COthersDialog& d) override;
    bool TdtTot(CTdtTotDialog& d) override;
    bool Communication(CCommunicationDialog& d) override;
    void Status(const CStatusDialog& d) override;
    bool Ieee1394Connect(C1394ConnectDialog& d) override;
    bool Ieee1394Probe(C1394ProbeDialog& d) override;

private:
    bool Run(QDialog& dialog);

    UserInterface& m_ui;
    QWidget* m_parent;
    Driver m_driver;
};

}  // namespace orbitrax::dialogs::qt
