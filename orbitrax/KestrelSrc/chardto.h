#pragma once
// Character program data (IEEE 488.2 7.7.1): a letter, then letters, digits or '_', at most 12.
#include "orbitrax/KestrelSrc/basedto.h"

namespace kestrel {

// Longest word of character data.
inline constexpr size_t kCharDataMax = 12;

// Reads a word of letters, digits and '_' upper-cased into buf (kCharDataMax + 1 bytes). Returns its
// length, or kCharDataMax + 1 for a longer word (the rest is left unread).
size_t readCharWord(Driver& d, char* buf);

// Reads character data upper-cased into buf (13 bytes, NUL-terminated).
ParseStatus readCharData(Driver& d, char* buf, size_t& n, ErrorInfo& err);

class CharDto : public DataObject {
public:
    CharDto() = default;
    explicit CharDto(std::string_view text);
    int typeCode() const override { return DTO_CHAR; }
    std::string helpName() const override { return "<character data>"; }
    ParseStatus parse(Driver& d, ErrorInfo& err) override { return readCharData(d, m_text, m_len, err); }
    void trailingError(ErrorInfo& err) const override;
    int format(std::string& out, ErrorInfo&) const override
    {
        out.append(m_text, m_len);
        return 0;
    }
    bool getText(char* buf, size_t size, ErrorInfo& err) const override;
    std::string_view text() const { return {m_text, m_len}; }

private:
    char m_text[13] = {};
    size_t m_len = 0;
};

} // namespace kestrel
