#pragma once
// The eight lanes of a TMCC list, shared by all its configurations.

#include "plexor/core/CTsList.h"

namespace plexor {

// Exactly eight lanes, made with the array and never resized.
class CTsArray {
public:
    CTsList& Lane(int i) { return m_lanes[i]; }
    const CTsList& Lane(int i) const { return m_lanes[i]; }

private:
    CTsList m_lanes[kLanes];
};

}  // namespace plexor
