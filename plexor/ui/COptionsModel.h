#pragma once
// The "OPTION" dialog: the dummy TS's TS ID (four hex digits) and whether the welcome window shows.

#include <cstdint>
#include <string>

namespace plexor::ui {

class COptionsModel {
public:
    COptionsModel(uint16_t dummyTsId, bool showWelcome) : m_dummyTsId(dummyTsId), m_showWelcome(showWelcome) {}

    std::string DummyTsIdText() const;  // "%04x"
    // One to four hex digits; false (and the ID kept) otherwise.
    bool SetDummyTsIdText(const std::string& text);

    uint16_t m_dummyTsId;
    bool m_showWelcome;
};

}  // namespace plexor::ui
