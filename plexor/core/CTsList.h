#pragma once
// One lane of the time line: its TS in list order. A list keeps its elements where they are, so a
// running source can hold on to the TS it reads.

#include <cstdint>
#include <list>

#include "plexor/core/CTsElement.h"

namespace plexor {

class CTsList {
public:
    std::list<CTsElement> m_items;

    // The first TS, in list order, that occupies super-frame p; nullptr if none.
    CTsElement* ActiveAt(uint64_t p);
    const CTsElement* ActiveAt(uint64_t p) const;
    CTsElement& Append(const CTsElement& ts);
    // Removes the element at that address; false if it is not in this lane.
    bool Remove(const CTsElement* ts);
    bool Empty() const { return m_items.empty(); }
    size_t Count() const { return m_items.size(); }
};

}  // namespace plexor
