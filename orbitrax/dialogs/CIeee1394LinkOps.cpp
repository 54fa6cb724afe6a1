#include "orbitrax/dialogs/CIeee1394LinkOps.h"

#include "orbitrax/app/CIeee1394Port.h"

namespace orbitrax::dialogs {

std::vector<Ieee1394Node> CIeee1394LinkOps::RefreshCatalog() {
    int rc = 0;
    std::vector<Ieee1394Node> nodes;
    for (const orbitrax::NodeCatalogEntry& e : m_port.Catalog(rc)) nodes.push_back({e.vendor, e.model});
    return nodes;
}

bool CIeee1394LinkOps::TunerAllowed() const {
    return m_port.TunerAllowed();
}

int CIeee1394LinkOps::Connect() {
    return m_port.Connect();
}

int CIeee1394LinkOps::Disconnect() {
    return m_port.Disconnect();
}

}  // namespace orbitrax::dialogs
