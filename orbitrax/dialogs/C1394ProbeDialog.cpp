/*
 * Lets the user pick a source and a destination node and connects the link in probe mode. Both
 * choices are indexes into the node list read at construction, or -1, and nothing is stored until
 * they pass the checks in Accept.
 */
#include "orbitrax/dialogs/C1394ProbeDialog.h"

#include "orbitrax/app/InstrumentResult.h"
#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

namespace {
constexpr int kNoDataStreamCode = 7;
}

C1394ProbeDialog::C1394ProbeDialog(CIeee1394Port& block, I1394Link& link)
    : m_block(block), m_link(link), m_nodes(link.RefreshCatalog()) {
    // A stored node beyond the end of the new list becomes -1.
    m_source = Valid(block.SourceNode());
    m_dest = Valid(block.DestNode());
}

bool C1394ProbeDialog::Accept(UserInterface& ui) {
    if (m_source < 0) {
        ui.ShowMessage(MessageKind::Error, kSelectSource);
        return false;
    }
    // The source is set by now, so an unchosen destination (-1) never counts as equal.
    if (m_source == m_dest) {
        ui.ShowMessage(MessageKind::Error, kSourceIsDestination);
        return false;
    }
    m_block.SelectNodes(m_source, m_dest);
    if (m_block.Stored().m_mode != Ieee1394Mode::Probe) m_block.SetMode(Ieee1394Mode::Probe);
    const int rc = m_link.Connect();
    if (rc >= 0) {
        m_block.SetConnected(true);
        return true;
    }
    // Two known refusals have their own texts; others show their distance from the card's error
    // base.
    if (rc == Ieee1394CardError(kNoDataStreamCode)) {
        ui.ShowMessage(MessageKind::Error, kNoDataStream);
    } else if (rc == kNo1394NodeSelected) {
        ui.ShowMessage(MessageKind::Error, kSelectNode);
    } else {
        ui.ShowMessage(MessageKind::Error, Format(kCannotConnect, rc - Ieee1394CardError(0)));
    }
    return false;
}

}  // namespace orbitrax::dialogs
