/*
 * Looks up transmission modes in one constant table and derives effective slot counts from the
 * pattern found there.
 */
#include "plexor/core/PlexorTypes.h"

#include <array>

namespace plexor {

namespace {

struct ModeRow {
    int32_t code;
    const char* text;
    ModePattern pattern;
};

constexpr std::array<ModeRow, 7> kModes{{
    {kBpsk, " BPSK", {1, 3}},
    {kQpsk12, " QPSK(1/2)", {1, 1}},
    {kQpsk23, " QPSK(2/3)", {2, 1}},
    {kQpsk34, " QPSK(3/4)", {3, 1}},
    {kQpsk56, " QPSK(5/6)", {5, 1}},
    {kQpsk78, " QPSK(7/8)", {7, 1}},
    {kTc8psk, " TC8PSK", {1, 0}},
}};

const ModeRow* Find(int32_t code) {
    for (const auto& row : kModes) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace

ModePattern PatternOf(int32_t code) {
    const ModeRow* row = Find(code);
    // An unknown code counts all its slots as effective, and Group() stays 1, so the divisions
    // below never divide by zero.
    return row ? row->pattern : ModePattern{1, 0};
}

const char* ModeListText(int32_t code) {
    const ModeRow* row = Find(code);
    return row ? row->text : nullptr;
}

// Multiplies before dividing, in 64 bits against overflow: 7 slots of QPSK(3/4) give 21 / 4 = 5.
uint32_t EffectiveLayerSlots(int32_t code, uint32_t slots) {
    const ModePattern p = PatternOf(code);
    return static_cast<uint32_t>(static_cast<uint64_t>(slots) * p.a / p.Group());
}

// Divides first, so only whole groups count: the same 7 slots give 3 * 1 = 3.
uint32_t EditorEffectiveSlots(int32_t code, uint32_t slots) {
    const ModePattern p = PatternOf(code);
    return p.a * (slots / p.Group());
}

}  // namespace plexor
