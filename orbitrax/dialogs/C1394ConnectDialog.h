#pragma once
// "IEEE1394" (point to point, or to a tuner): the instrument to connect to, the state the dialog will
// leave the connection in ("Connect" or "Disconnect"), and " to Tuner" in Record mode.

#include <vector>

#include "orbitrax/app/CIeee1394Port.h"
#include "orbitrax/app/UserInterface.h"
#include "orbitrax/dialogs/I1394Link.h"

namespace orbitrax::dialogs {

class C1394ConnectDialog {
public:
    // `mode`: point to point or tuner, by the command that opened it.
    C1394ConnectDialog(CIeee1394Port& block, I1394Link& link, Ieee1394Mode mode, bool recordMode);

    const std::vector<Ieee1394Node>& Nodes() const { return m_nodes; }
    int Selected() const { return m_selected; }
    void Select(int index);
    bool ConnectChecked() const { return m_connect; }
    // The connected look (icon 1151) and a locked list while "Connect" is checked.
    bool ListEnabled() const { return !m_connect; }
    bool TunerEnabled() const { return m_tunerOffered && !m_connect; }
    bool ToTuner() const { return m_toTuner; }
    void SetToTuner(bool on) { m_toTuner = on; }

    // "Connect": refused without an instrument ("Select a instrument."), else the connected state.
    void PressConnect(UserInterface& ui);
    void PressDisconnect() { m_connect = false; }

    // OK: stores the mode, the node and " to Tuner", then connects or disconnects; false keeps the
    // dialog open.
    bool Accept(UserInterface& ui);

private:
    CIeee1394Port& m_block;
    I1394Link& m_link;
    Ieee1394Mode m_mode;
    std::vector<Ieee1394Node> m_nodes;
    int m_selected = -1;
    bool m_connect;
    bool m_tunerOffered;
    bool m_toTuner;
};

}  // namespace orbitrax::dialogs
