#pragma once
// The panel's key codes. The panel sends one byte per event: C0 or C1 sets whether the key codes that
// follow are presses or releases (press until told otherwise), and each key code is one key event in
// that mode. So a key going down arrives as C0 and its code, coming up as C1 and its code.

#include <cstdint>
#include <optional>

namespace dashlet {

enum class PanelKey { F11, F10, F9, Alt, Esc, Tab, Enter, Right, Left, Up, Down, Space };

struct KeyEvent {
    PanelKey key;
    bool press;  // false: release
    bool operator==(const KeyEvent&) const = default;
};

const char* PanelKeyName(PanelKey key);

class CKeyDecoder {
public:
    static constexpr uint8_t kPressMode = 0xC0;
    static constexpr uint8_t kReleaseMode = 0xC1;

    // The key event a code stands for in the current mode; none for the mode codes (which switch the
    // mode), for 08 and for codes the panel does not define (which leave the mode alone).
    std::optional<KeyEvent> Decode(uint8_t code);
    bool PressMode() const { return m_press; }

private:
    bool m_press = true;
};

}  // namespace dashlet
