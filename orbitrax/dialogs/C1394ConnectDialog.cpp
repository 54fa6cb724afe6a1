/*
 * Holds the choices of the connection dialog and applies them to the port and the link on OK. The
 * node list is read once at construction, and the selection is an index into it or -1. Pressing
 * the buttons only changes the wanted state; the bus is touched in Accept.
 */
#include "orbitrax/dialogs/C1394ConnectDialog.h"

#include "orbitrax/app/InstrumentResult.h"
#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

std::string NodeText(const Ieee1394Node& node) {
    return node.vendor + " " + node.model;
}

// A connection made in probe mode opens as "Disconnect", since it is not one of this dialog's
// connections.
C1394ConnectDialog::C1394ConnectDialog(CIeee1394Port& block, I1394Link& link, Ieee1394Mode mode, bool recordMode)
    : m_block(block),
      m_link(link),
      m_mode(mode),
      m_nodes(link.RefreshCatalog()),
      m_connect(block.Connected() && block.Stored().m_mode != Ieee1394Mode::Probe),
      m_tunerOffered(recordMode && link.TunerAllowed()),
      m_toTuner(block.Stored().m_toTuner) {
    Select(block.SourceNode());
}

void C1394ConnectDialog::Select(int index) {
    // With nothing selected a choice passes even while the list is locked, which lets the
    // constructor preselect the stored node.
    if (ListEnabled() || m_selected < 0) m_selected = index >= 0 && index < int(m_nodes.size()) ? index : -1;
}

void C1394ConnectDialog::PressConnect(UserInterface& ui) {
    if (m_selected < 0) {
        ui.ShowMessage(MessageKind::Error, kSelectInstrumentPress);
        return;
    }
    m_connect = true;
}

bool C1394ConnectDialog::Accept(UserInterface& ui) {
    if (m_selected < 0) {
        ui.ShowMessage(MessageKind::Error, kSelectInstrument);
        return false;
    }
    // The choices are stored before connecting and stay stored if the link then refuses.
    m_block.SetMode(m_mode);
    m_block.SelectNodes(m_selected, m_block.DestNode());
    if (m_tunerOffered) m_block.SetToTuner(m_toTuner);
    if (m_connect) {
        if (const int rc = m_link.Connect(); rc < 0) {
            ui.ShowMessage(MessageKind::Error, Format(kCannotConnect, rc - Ieee1394CardError(0)));
            return false;
        }
        m_block.SetConnected(true);
    } else if (m_block.Connected()) {
        if (m_link.Disconnect() < 0) {
            ui.ShowMessage(MessageKind::Error, kCannotDisconnect);
            return false;
        }
        m_block.SetConnected(false);
    }
    return true;
}

}  // namespace orbitrax::dialogs
