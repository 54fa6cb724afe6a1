#pragma once
// What the IEEE 1394 dialogs need of the 1394 option: the node catalogue (refreshed from the bus), and
// connecting and disconnecting with the block's stored mode and nodes. Codes are the option's, as the
// instrument reports them (card code n arrives as n - 25000; -24000 no node selected).

#include <string>
#include <vector>

namespace orbitrax::dialogs {

struct Ieee1394Node {
    std::string vendor;
    std::string model;
};

class I1394Link {
public:
    virtual ~I1394Link() = default;
    virtual std::vector<Ieee1394Node> RefreshCatalog() = 0;
    // Record mode: whether the link allows a connection to a tuner.
    virtual bool TunerAllowed() const = 0;
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
};

// "%s %s": vendor and model.
std::string NodeText(const Ieee1394Node& node);

}  // namespace orbitrax::dialogs
