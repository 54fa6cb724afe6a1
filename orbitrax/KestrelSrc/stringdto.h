#pragma once
// String program data (IEEE 488.2 7.7.5): '...' or "...", the quote doubled inside stands for one.
#include "orbitrax/KestrelSrc/basedto.h"

namespace kestrel {

class StringDto : public DataObject {
public:
    explicit StringDto(size_t maxLen = 255) : m_max(maxLen) { m_text.reserve(maxLen < 256 ? maxLen : 256); }
    // Reply object (no length limit on what the instrument writes back).
    static std::unique_ptr<StringDto> reply(std::string_view text);

    int typeCode() const override { return DTO_STRING; }
    std::string helpName() const override { return "<string>"; }
    ParseStatus parse(Driver& d, ErrorInfo& err) override;
    void trailingError(ErrorInfo& err) const override;
    int format(std::string& out, ErrorInfo& err) const override;
    bool getText(char* buf, size_t size, ErrorInfo& err) const override;
    bool fits(const DtoFactory& f) const override { return f.type == DTO_STRING && f.maxLen == m_max; }
    void reset() override { m_text.clear(); }
    const std::string& text() const { return m_text; }

private:
    size_t m_max;
    std::string m_text;
};

} // namespace kestrel
