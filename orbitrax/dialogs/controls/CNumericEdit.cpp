/*
 * Edits a number's text through a selection [m_start, m_end) that stays within the text. Type
 * replaces the selection, while Press moves a one-character selection along the digits or turns
 * the digit it covers. Value reads the text on demand, so no separate number has to be kept in
 * step. SetText and SetValue leave the modified flag alone; typing, digit steps and the pad's text
 * set it.
 */
#include "orbitrax/dialogs/controls/CNumericEdit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

void CNumericEdit::SetText(std::string text) {
    m_text = std::move(text);
    m_start = m_end = std::min(m_end, m_text.size());
    m_start = std::min(m_start, m_end);
}

// Takes the ends in either order and clips them: Select(5, 2) on "1234" selects [2, 4).
void CNumericEdit::Select(size_t start, size_t end) {
    m_end = std::min(std::max(start, end), m_text.size());
    m_start = std::min(std::min(start, end), m_end);
}

void CNumericEdit::ReplaceSelection(const std::string& with) {
    m_text.replace(m_start, m_end - m_start, with);
    m_start = m_end = m_start + with.size();
    m_modified = true;
}

bool CNumericEdit::Type(char c) {
    if (m_readOnly) return false;
    if (c == '\b') {
        // A bare caret widens to the character before it, so both cases become one replacement
        // with nothing. At the front there is nothing to delete, yet the key counts as taken and
        // the text stays unmodified.
        if (m_start == m_end) {
            if (m_start == 0) return true;
            --m_start;
        }
        ReplaceSelection({});
        return true;
    }
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (!digit && c != '-' && !(c == '.' && m_decimal)) return false;
    ReplaceSelection(std::string(1, c));
    return true;
}

bool CNumericEdit::Press(Key key) {
    if (m_readOnly) return false;
    const size_t width = m_end - m_start;
    switch (key) {
        case Key::Left:
            if (m_start == 0 && width <= 1) {
                // At the front: one more leading digit to step.
                m_text.insert(0, "0");
                Select(0, 1);
                m_modified = true;
                return true;
            }
            if (width == 1) {
                Select(m_start - 1, m_start);
            } else {
                // A caret selects the character before it, and a wider selection shrinks to its
                // last character. m_end is at least 1 here, as the branch above took the empty
                // front position.
                Select(m_end - 1, m_end);
            }
            return true;
        case Key::Right:
            if (m_start == 0 && width <= 1 && !m_text.empty() && m_text[0] == '0') {
                // The leading "0" that Left put there goes again.
                m_text.erase(0, 1);
                // "012" becomes "12" with the "1" selected; a lone "0" leaves an empty text, which
                // Value reads as 0.
                Select(0, std::min<size_t>(1, m_text.size()));
                m_modified = true;
                return true;
            }
            if (m_end >= m_text.size()) return false;
            Select(m_end, m_end + 1);
            return true;
        case Key::Up:
        case Key::Down: {
            // Up and Down need exactly one selected character; a caret or a wider selection is
            // refused.
            if (width != 1) return false;
            char& c = m_text[m_start];
            const bool up = key == Key::Up;
            // In decimal mode the point sits between 9 and 0 in the cycle: Up runs 8, 9, ".", 0
            // and Down runs 1, 0, ".", 9. Otherwise 9 and 0 follow each other directly.
            const char wrap = m_decimal ? '.' : (up ? '0' : '9');
            if (c == '.') {
                c = up ? '0' : '9';
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                if (up) {
                    c = c < '9' ? char(c + 1) : wrap;
                } else {
                    c = c > '0' ? char(c - 1) : wrap;
                }
            } else {
                return false;
            }
            m_modified = true;
            return true;
        }
    }
    return false;
}

void CNumericEdit::TakePadText(const std::string& text) {
    m_text = text;
    m_start = m_end = m_text.size();
    m_modified = true;
}

int64_t CNumericEdit::Value() const {
    if (m_text.empty()) return 0;
    // Reading stops at the first character that does not fit, so "12.5" gives 12 and "-" gives 0;
    // a number beyond 64 bits is held at the nearest limit.
    return std::strtoll(m_text.c_str(), nullptr, 10);
}

void CNumericEdit::SetValue(uint64_t value) {
    m_text = std::to_string(value);
    m_start = m_end = m_text.size();
}
