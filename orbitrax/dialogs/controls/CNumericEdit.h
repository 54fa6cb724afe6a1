#pragma once
// The numeric edit control's behaviour, free of any toolkit: which typed characters it takes, the arrow
// keys that step a digit without a keyboard (Left and Right walk the digits and grow or trim a leading
// "0", Up and Down turn the selected digit), the ten-key pad's text on ENT, and the number it holds.
// A Qt view keeps its line edit's text and selection equal to this model's.

#include <cstdint>
#include <string>

class CNumericEdit {
public:
    enum class Key { Left, Right, Up, Down };

    CNumericEdit(bool decimal = false, bool readOnly = false) : m_decimal(decimal), m_readOnly(readOnly) {}

    void SetDecimal(bool decimal) { m_decimal = decimal; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Decimal() const { return m_decimal; }
    bool ReadOnly() const { return m_readOnly; }

    // The text and the selection [start, end) (a caret when start == end), as the view has them.
    void SetText(std::string text);
    void Select(size_t start, size_t end);
    const std::string& Text() const { return m_text; }
    size_t SelStart() const { return m_start; }
    size_t SelEnd() const { return m_end; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // A typed character: digits, backspace ('\b') and "-", "." only in decimal mode. False: refused
    // (the view beeps); read-only takes nothing.
    bool Type(char c);
    // An arrow key; false when it does nothing.
    bool Press(Key key);
    // The ten-key pad ended with ENT: its text replaces the field's.
    void TakePadText(const std::string& text);

    // The text read as a 64-bit decimal (empty reads 0); a number written unsigned.
    int64_t Value() const;
    void SetValue(uint64_t value);

private:
    void ReplaceSelection(const std::string& with);

    bool m_decimal;
    bool m_readOnly;
    std::string m_text;
    size_t m_start = 0, m_end = 0;
    bool m_modified = false;
};
