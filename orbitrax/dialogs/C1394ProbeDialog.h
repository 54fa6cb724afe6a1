#pragma once
// "IEEE 1394" probe: watch the stream between two other nodes of the bus (Record mode).

#include <vector>

#include "orbitrax/app/CIeee1394Port.h"
#include "orbitrax/app/UserInterface.h"
#include "orbitrax/dialogs/I1394Link.h"

namespace orbitrax::dialogs {

class C1394ProbeDialog {
public:
    C1394ProbeDialog(CIeee1394Port& block, I1394Link& link);

    const std::vector<Ieee1394Node>& Nodes() const { return m_nodes; }
    int Source() const { return m_source; }
    int Destination() const { return m_dest; }
    void SelectSource(int index) { m_source = Valid(index); }
    void SelectDestination(int index) { m_dest = Valid(index); }

    // OK: checks the choice before anything goes on the bus, stores it, switches the block to probe mode
    // and connects; false keeps the dialog open.
    bool Accept(UserInterface& ui);

private:
    int Valid(int index) const { return index >= 0 && index < int(m_nodes.size()) ? index : -1; }

    CIeee1394Port& m_block;
    I1394Link& m_link;
    std::vector<Ieee1394Node> m_nodes;
    int m_source;
    int m_dest;
};

}  // namespace orbitrax::dialogs
