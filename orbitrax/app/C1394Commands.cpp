#include "orbitrax/app/C1394Commands.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/CMenuCommands.h"

int C1394Commands::ToggleConnection() {
    CIeee1394Port& port = m_instrument.Ieee1394();
    if (port.Connected() && m_instrument.IsRecording()) {
        m_ui.Beep(BeepKind::Error);
        return kInstrumentRefused;
    }
    m_ui.SetWaitCursor(true);
    const bool disconnect = port.Connected();
    const int rc = disconnect ? port.Disconnect() : port.Connect();
    m_ui.SetWaitCursor(false);
    if (rc < 0)
        m_ui.ShowMessage(MessageKind::Error, disconnect ? kCannotDisconnect1394 : Ieee1394ConnectText(rc));
    return rc;
}

int C1394Commands::BusReset() {
    const int rc = m_instrument.Ieee1394().BusReset();
    if (rc < 0) m_ui.ShowMessage(MessageKind::Error, kCannotReset);
    return rc;
}
