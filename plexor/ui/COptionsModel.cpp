/*
 * Converts the dummy TS ID to and from hex text.
 */
#include "plexor/ui/COptionsModel.h"

#include <cctype>
#include <cstdio>

namespace plexor::ui {

std::string COptionsModel::DummyTsIdText() const {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", unsigned(m_dummyTsId));
    return buf;
}

bool COptionsModel::SetDummyTsIdText(const std::string& text) {
    if (text.empty() || text.size() > 4) return false;
    unsigned v = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        // "1f" gives 1, then 1 * 16 + 15 = 31. Four digits at most keep v within 16 bits.
        v = v * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    m_dummyTsId = static_cast<uint16_t>(v);
    return true;
}

}  // namespace plexor::ui
