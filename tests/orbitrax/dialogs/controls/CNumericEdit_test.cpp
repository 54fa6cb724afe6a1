// The numeric edit control's keys and characters, and the ten-key pad's buttons, keys and focus grid.

#include "orbitrax/dialogs/controls/CNumericEdit.h"

#include <gtest/gtest.h>

#include "orbitrax/dialogs/controls/CTenKeyPad.h"

namespace {

using Key = CNumericEdit::Key;

// A text and its selection, from start up to but not including end; equal values are a caret. In
// "123", 2 to 3 selects the "3".
struct State {
    std::string text;
    size_t start, end;
};

// Each call uses a fresh control. The text is set before the selection, whose positions refer to
// that text.
State After(bool decimal, State before, Key key) {
    CNumericEdit e(decimal);
    e.SetText(before.text);
    e.Select(before.start, before.end);
    e.Press(key);
    return {e.Text(), e.SelStart(), e.SelEnd()};
}

TEST(CNumericEdit, ArrowKeysStepAndWalkTheDigits) {
    struct Case {
        const char* name;
        bool decimal;
        State before;
        Key key;
        State after;
    };
    // Up and Down change the one selected character without a carry: "19" becomes "10", not "20".
    // A decimal field has the point between 9 and 0 in both directions; an integer field wraps
    // straight over. Left at the front adds a 0, and Right takes a leading 0 away again, so a step
    // too far left can be undone.
    const Case cases[] = {
        {"Up on 9, decimal", true, {"19", 1, 2}, Key::Up, {"1.", 1, 2}},
        {"Up on 9, integer", false, {"19", 1, 2}, Key::Up, {"10", 1, 2}},
        {"Up on .", true, {"1.", 1, 2}, Key::Up, {"10", 1, 2}},
        {"Up on 4", false, {"4", 0, 1}, Key::Up, {"5", 0, 1}},
        {"Down on 0, decimal", true, {"10", 1, 2}, Key::Down, {"1.", 1, 2}},
        {"Down on 0, integer", false, {"10", 1, 2}, Key::Down, {"19", 1, 2}},
        {"Down on .", true, {"1.", 1, 2}, Key::Down, {"19", 1, 2}},
        {"Up without one selected character", false, {"12", 0, 2}, Key::Up, {"12", 0, 2}},
        {"Left from a caret", false, {"123", 3, 3}, Key::Left, {"123", 2, 3}},
        {"Left from one character", false, {"123", 2, 3}, Key::Left, {"123", 1, 2}},
        {"Left from a wider selection", false, {"123", 0, 3}, Key::Left, {"123", 2, 3}},
        {"Left at the front adds a 0", false, {"123", 0, 1}, Key::Left, {"0123", 0, 1}},
        {"Left at a caret at the front adds a 0", false, {"7", 0, 0}, Key::Left, {"07", 0, 1}},
        {"Right after one character", false, {"123", 1, 2}, Key::Right, {"123", 2, 3}},
        {"Right at the end does nothing", false, {"123", 2, 3}, Key::Right, {"123", 2, 3}},
        {"Right at a leading 0 removes it", false, {"0123", 0, 1}, Key::Right, {"123", 0, 1}},
        {"Right at a leading 1 walks on", false, {"123", 0, 1}, Key::Right, {"123", 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const State s = After(c.decimal, c.before, c.key);
        EXPECT_EQ(s.text, c.after.text);
        EXPECT_EQ(s.start, c.after.start);
        EXPECT_EQ(s.end, c.after.end);
    }
}

TEST(CNumericEdit, TypedCharactersPadTextAndValue) {
    CNumericEdit e(false);
    // The letter is refused, and so is the point in an integer field, but the minus is taken even
    // in the middle, which leaves "12-3".
    for (char c : std::string("12a.-3")) e.Type(c);
    EXPECT_EQ(e.Text(), "12-3");
    EXPECT_FALSE(e.Type('.'));
    EXPECT_FALSE(e.Type('x'));
    // Backspace comes in as a character and counts as taken; it removes the one before the caret.
    EXPECT_TRUE(e.Type('\b'));
    EXPECT_EQ(e.Text(), "12-");
    e.SetDecimal(true);
    EXPECT_TRUE(e.Type('.'));
    EXPECT_TRUE(e.Modified());

    // The second argument makes the field read-only, which refuses the arrow keys as well as
    // typing.
    CNumericEdit ro(false, true);
    EXPECT_FALSE(ro.Type('1'));
    EXPECT_FALSE(ro.Press(Key::Left));

    CNumericEdit v;
    EXPECT_EQ(v.Value(), 0);  // empty reads 0
    // Text from the pad counts as the user's edit and sets the modified mark. The number needs
    // more than 32 bits, so a narrower type on the way would spoil it.
    v.TakePadText("9876543210123");
    EXPECT_TRUE(v.Modified());
    EXPECT_EQ(v.Value(), 9876543210123);
    // The largest unsigned 64-bit number, which a signed conversion would turn into -1.
    v.SetValue(18446744073709551615ull);
    EXPECT_EQ(v.Text(), "18446744073709551615");
}

TEST(CTenKeyPad, ButtonsAndKeysEditTheDisplay) {
    CTenKeyPad pad;
    for (const char* b : {"1", "2", ".", "5"}) EXPECT_EQ(pad.Press(b), CTenKeyPad::Result::Open);
    EXPECT_EQ(pad.Text(), "12.5");
    pad.Press("BS");
    EXPECT_EQ(pad.Text(), "12.");
    // Selects the "1" of "12.", so Delete leaves "2.".
    pad.Select(0, 1);
    pad.Key('\x7f');  // Delete removes the selection
    EXPECT_EQ(pad.Text(), "2.");
    pad.Select(0, 0);
    pad.Key('\x7f');  // the character after the caret
    EXPECT_EQ(pad.Text(), ".");
    pad.Key('x');
    EXPECT_EQ(pad.Text(), ".");
    pad.Press("CLR");
    EXPECT_EQ(pad.Text(), "");
    pad.Key('7');
    // ENT only reports the result; the text stays for the caller to fetch.
    EXPECT_EQ(pad.Press("ENT"), CTenKeyPad::Result::Enter);
    EXPECT_EQ(pad.Text(), "7");
    EXPECT_EQ(pad.Press("CNCL"), CTenKeyPad::Result::Cancel);
}

TEST(CTenKeyPad, ArrowsMoveOverTheGridWrapAndPassTheEmptyCell) {
    using D = CTenKeyPad::Direction;
    struct Case {
        const char* from;
        D direction;
        const char* to;
    };
    // 7 and 8 are in the top row; the bottom row has 0 and the point with the empty cell between
    // them. Up from 8 wraps round to the empty cell and goes on to 2, and Right from 0 passes it
    // to reach the point. A name that is no button, such as "display", comes back unchanged.
    const Case cases[] = {
        {"8", D::Up, "2"},      {"2", D::Down, "8"},     {"0", D::Right, "."},  {".", D::Left, "0"},
        {"7", D::Left, "CLR"},  {"CLR", D::Right, "7"},  {"7", D::Up, "0"},     {"ENT", D::Down, "CLR"},
        {"5", D::Right, "6"},   {"CNCL", D::Down, "ENT"}, {"", D::Up, ""},      {"display", D::Left, "display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(CTenKeyPad::MoveFocus(c.from, c.direction), c.to);
    }
}

}  // namespace
