#pragma once
// Character classes and a small cursor over definition texts. Received bytes are already 7-bit.
#include <cstddef>
#include <string_view>

namespace kestrel {

constexpr bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool isAlpha(int c) { return isUpper(c) || isLower(c); }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isAlnum(int c) { return isAlpha(c) || isDigit(c); }
constexpr char toUpper(int c) { return static_cast<char>(isLower(c) ? c - 32 : c); }
constexpr char toLower(int c) { return static_cast<char>(isUpper(c) ? c + 32 : c); }

// IEEE 488.2 7.7.1: characters that may begin program data.
constexpr bool isParamStart(int c)
{
    return isAlnum(c) || c == '#' || c == '"' || c == '\'' || c == '(' || c == '+' || c == '-';
}

// Cursor over a constant text (definitions, patterns). Reading past the end yields 0.
class StrCursor {
public:
    explicit StrCursor(std::string_view s) : m_s(s) {}
    char peek(size_t ahead = 0) const { return m_pos + ahead < m_s.size() ? m_s[m_pos + ahead] : '\0'; }
    char next() { return m_pos < m_s.size() ? m_s[m_pos++] : '\0'; }
    bool atEnd() const { return m_pos >= m_s.size(); }
    size_t pos() const { return m_pos; }
    void skip(size_t n = 1) { m_pos = m_pos + n < m_s.size() ? m_pos + n : m_s.size(); }
    std::string_view text() const { return m_s; }

private:
    std::string_view m_s;
    size_t m_pos = 0;
};

// Case-insensitive equality of an upper-case reference with any text.
bool equalsUpper(std::string_view text, std::string_view upperRef);

} // namespace kestrel
