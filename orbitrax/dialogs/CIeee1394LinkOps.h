#pragma once
// The IEEE 1394 dialogs' view of the option (I1394Link) over the instrument's 1394 block: the catalogue
// from the card, and connecting and disconnecting with the block's stored mode and nodes.

#include "orbitrax/dialogs/I1394Link.h"

class CIeee1394Port;

namespace orbitrax::dialogs {

class CIeee1394LinkOps : public I1394Link {
public:
    explicit CIeee1394LinkOps(CIeee1394Port& port) : m_port(port) {}

    // The nodes in catalogue order; empty when the catalogue cannot be read.
    std::vector<Ieee1394Node> RefreshCatalog() override;
    bool TunerAllowed() const override;
    int Connect() override;
    int Disconnect() override;

private:
    CIeee1394Port& m_port;
};

}  // namespace orbitrax::dialogs
