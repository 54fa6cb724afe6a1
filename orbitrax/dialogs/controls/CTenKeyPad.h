#pragma once
// The on-screen ten-key pad ("10 Key Pad") without a toolkit: its display text with a caret, what each
// button and key does to it, and how the arrow keys move the focus over the grid of buttons
//     "7" "8" "9" "CLR"
//     "4" "5" "6" "BS"
//     "1" "2" "3" "CNCL"
//     "0"  -  "." "ENT"
// wrapping at the edges and passing over the empty cell.

#include <string>

class CTenKeyPad {
public:
    enum class Result { Open, Enter, Cancel };
    enum class Direction { Left, Right, Up, Down };

    const std::string& Text() const { return m_text; }
    size_t Caret() const { return m_caret; }
    // The display field's selection, as the view has it (start == end: a caret).
    void Select(size_t start, size_t end);

    // A button by its text: "0".."9", ".", "CLR", "BS", "ENT", "CNCL". Enter hands Text() to the caller.
    Result Press(const std::string& button);
    // Keyboard: digits (either row, the numeric pad), "." (the decimal keys), Backspace ('\b') acts as "BS",
    // Delete ('\x7f') removes the character after the caret.
    void Key(char c);

    // The button the focus goes to from `focused` (a button's text); the display field ("" or any text
    // not on the grid) keeps the focus where it is.
    static std::string MoveFocus(const std::string& focused, Direction direction);

private:
    void Insert(char c);

    std::string m_text;
    size_t m_caret = 0;
    size_t m_anchor = 0;  // the other end of a selection
};
