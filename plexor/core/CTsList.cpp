/*
 * Walks one lane's TS in list order to find, add or drop an element; Remove matches by address,
 * not content, and pointers to the other elements stay valid after an insertion or removal.
 */
#include "plexor/core/CTsList.h"

namespace plexor {

CTsElement* CTsList::ActiveAt(uint64_t p) {
    for (auto& ts : m_items) {
        if (ts.ActiveAt(p)) return &ts;
    }
    return nullptr;
}

const CTsElement* CTsList::ActiveAt(uint64_t p) const {
    for (const auto& ts : m_items) {
        if (ts.ActiveAt(p)) return &ts;
    }
    return nullptr;
}

CTsElement& CTsList::Append(const CTsElement& ts) {
    m_items.push_back(ts);
    return m_items.back();
}

bool CTsList::Remove(const CTsElement* ts) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (&*it == ts) {
            m_items.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace plexor
