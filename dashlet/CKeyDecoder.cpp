/*
 * Turns single panel bytes into key events by searching one table, which also supplies the key
 * names used in traces and logs.
 */
#include "dashlet/CKeyDecoder.h"

namespace dashlet {

namespace {

struct CodeEntry {
    uint8_t code;
    PanelKey key;
    const char* name;
};

// The panel's key codes (08 is sent by the panel but stands for no key).
constexpr CodeEntry kCodes[] = {
    {0x01, PanelKey::F11, "F11"},     {0x02, PanelKey::F10, "F10"},     {0x03, PanelKey::F9, "F9"},
    {0x04, PanelKey::Alt, "Alt"},     {0x05, PanelKey::Esc, "Esc"},     {0x06, PanelKey::Tab, "Tab"},
    {0x07, PanelKey::Enter, "Enter"}, {0x09, PanelKey::Right, "Right"}, {0x0A, PanelKey::Left, "Left"},
    {0x0B, PanelKey::Up, "Up"},       {0x0C, PanelKey::Down, "Down"},   {0x0D, PanelKey::Space, "Space"},
};

}  // namespace

const char* PanelKeyName(PanelKey key) {
    for (const CodeEntry& e : kCodes) {
        if (e.key == key) return e.name;
    }
    return "?";
}

std::optional<KeyEvent> CKeyDecoder::Decode(uint8_t code) {
    // Mode bytes are caught before the table search and give no event, and the mode lasts across
    // calls: C1, 05, 06 gives an Esc release, then a Tab release.
    if (code == kPressMode || code == kReleaseMode) {
        m_press = code == kPressMode;
        return std::nullopt;
    }
    for (const CodeEntry& e : kCodes) {
        if (e.code == code) return KeyEvent{e.key, m_press};
    }
    return std::nullopt;
}

}  // namespace dashlet
