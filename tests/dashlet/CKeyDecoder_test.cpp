/*
 * Feeds byte sequences to CKeyDecoder and compares the key events that come out. The decoder keeps
 * one piece of state, press or release: C0 and C1 set it without giving an event, and each key
 * code is reported in the mode then in force. Bytes that are neither give no event and leave the
 * mode alone.
 */
#include "dashlet/CKeyDecoder.h"

#include <gtest/gtest.h>

#include <vector>

using dashlet::CKeyDecoder;
using dashlet::KeyEvent;
using dashlet::PanelKey;

namespace {

// Each call starts a new decoder in press mode, so one case cannot pass its release mode on to the
// next. Codes for which Decode returns nothing are dropped.
std::vector<KeyEvent> DecodeAll(const std::vector<uint8_t>& codes) {
    CKeyDecoder decoder;
    std::vector<KeyEvent> events;
    for (uint8_t c : codes) {
        if (auto e = decoder.Decode(c)) events.push_back(*e);
    }
    return events;
}

}  // namespace

TEST(CKeyDecoder, KeySequencesGiveOneEventPerKeyCodeInTheCurrentMode) {
    struct Case {
        const char* name;
        std::vector<uint8_t> codes;
        std::vector<KeyEvent> events;
    };
    // In the longest case C1 sets release, so 0B and 0C are Up and Down released; C0 then turns 0D
    // into Space pressed.
    const Case cases[] = {
        {.name = "a key down and up",
         .codes = {0xC0, 0x01, 0xC1, 0x01},
         .events = {{PanelKey::F11, true}, {PanelKey::F11, false}}},
        {.name = "a key code alone after start is a press",
         .codes = {0x01},
         .events = {{PanelKey::F11, true}}},
        {.name = "08 is no key", .codes = {0x08}, .events = {}},
        {.name = "codes above C1 are no keys", .codes = {0xC2, 0xFF, 0x80}, .events = {}},
        {.name = "08 leaves the release mode alone",
         .codes = {0xC1, 0x08, 0x03},
         .events = {{PanelKey::F9, false}}},
        {.name = "C2 and FF leave the release mode alone",
         .codes = {0xC1, 0xC2, 0xFF, 0x02},
         .events = {{PanelKey::F10, false}}},
        {.name = "the mode holds for every code that follows",
         .codes = {0xC1, 0x0B, 0x0C, 0xC0, 0x0D},
         .events = {{PanelKey::Up, false}, {PanelKey::Down, false}, {PanelKey::Space, true}}},
        {.name = "00 and 0E are no keys", .codes = {0x00, 0x0E}, .events = {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeAll(c.codes), c.events);
    }
}

TEST(CKeyDecoder, EveryPanelCodeHasItsKey) {
    // The codes run from 01 to 0D with a gap at 08, which is no key.
    const std::pair<uint8_t, PanelKey> table[] = {
        {0x01, PanelKey::F11},  {0x02, PanelKey::F10}, {0x03, PanelKey::F9},    {0x04, PanelKey::Alt},
        {0x05, PanelKey::Esc},  {0x06, PanelKey::Tab}, {0x07, PanelKey::Enter}, {0x09, PanelKey::Right},
        {0x0A, PanelKey::Left}, {0x0B, PanelKey::Up},  {0x0C, PanelKey::Down},  {0x0D, PanelKey::Space},
    };
    for (const auto& [code, key] : table) {
        SCOPED_TRACE(code);
        EXPECT_EQ(DecodeAll({code}), (std::vector<KeyEvent>{{key, true}}));
    }
    EXPECT_STREQ(dashlet::PanelKeyName(PanelKey::F9), "F9");
}
