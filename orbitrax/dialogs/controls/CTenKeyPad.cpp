/*
 * Keeps the pad's text and applies buttons and keys to it. Press answers ENT and CNCL itself and
 * sends the one-character buttons and BS through Key, so buttons and keyboard edit alike. The
 * selection runs between m_anchor and m_caret in either order, which is why each edit first sorts
 * the two.
 */
#include "orbitrax/dialogs/controls/CTenKeyPad.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int kRows = 4, kColumns = 4;
// The empty string marks the gap in the bottom row, which MoveFocus steps over.
const char* const kGrid[kRows][kColumns] = {
    {"7", "8", "9", "CLR"},
    {"4", "5", "6", "BS"},
    {"1", "2", "3", "CNCL"},
    {"0", "", ".", "ENT"},
};

}  // namespace

void CTenKeyPad::Select(size_t start, size_t end) {
    m_anchor = std::min(start, m_text.size());
    m_caret = std::min(end, m_text.size());
}

void CTenKeyPad::Insert(char c) {
    const size_t from = std::min(m_anchor, m_caret), to = std::max(m_anchor, m_caret);
    m_text.replace(from, to - from, std::string(1, c));
    m_caret = m_anchor = from + 1;
}

CTenKeyPad::Result CTenKeyPad::Press(const std::string& button) {
    // ENT and CNCL leave the text as it is; the caller decides what to do with it.
    if (button == "ENT") return Result::Enter;
    if (button == "CNCL") return Result::Cancel;
    if (button == "CLR") {
        m_text.clear();
        m_caret = m_anchor = 0;
    } else if (button == "BS") {
        Key('\b');
    } else if (button.size() == 1) {
        Key(button[0]);
    }
    return Result::Open;
}

void CTenKeyPad::Key(char c) {
    const size_t from = std::min(m_anchor, m_caret), to = std::max(m_anchor, m_caret);
    if (c == '\b' || c == '\x7f') {
        // With a selection, Backspace and Delete do the same thing: they remove it and leave a
        // caret at its front.
        if (from != to) {
            m_text.erase(from, to - from);
            m_caret = m_anchor = from;
        } else if (c == '\b' && from > 0) {
            m_text.erase(from - 1, 1);
            m_caret = m_anchor = from - 1;
        } else if (c == '\x7f' && from < m_text.size()) {
            m_text.erase(from, 1);
        }
        return;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') Insert(c);
}

std::string CTenKeyPad::MoveFocus(const std::string& focused, Direction direction) {
    int row = -1, column = -1;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // The empty text is excluded because it would otherwise match the gap in the grid.
            if (!focused.empty() && focused == kGrid[r][c]) row = r, column = c;
        }
    }
    if (row < 0) return focused;
    const int dr = direction == Direction::Up ? -1 : direction == Direction::Down ? 1 : 0;
    const int dc = direction == Direction::Left ? -1 : direction == Direction::Right ? 1 : 0;
    do {
        // Adding kRows before the remainder keeps -1 from going negative. Up from "8" goes to the
        // gap in row 3 and on to "2"; Right from "CLR" wraps to "7". The loop ends because it can
        // come back round to the button it started from.
        row = (row + dr + kRows) % kRows;
        column = (column + dc + kColumns) % kColumns;
    } while (*kGrid[row][column] == '\0');
    return kGrid[row][column];
}
