#pragma once
// Arbitrary ASCII response data (IEEE 488.2 8.7.11): written unchanged and ended only by the
// terminator, so nothing may follow it in the same response message.
#include "orbitrax/KestrelSrc/basedto.h"

namespace kestrel {

class ArbAsciiDto : public DataObject {
public:
    explicit ArbAsciiDto(std::string_view text) : m_text(text) {}
    int typeCode() const override { return DTO_ARBASCII; }
    std::string helpName() const override { return "<arbitrary ascii data>"; }
    // Response only: it never matches program data.
    ParseStatus parse(Driver&, ErrorInfo& err) override
    {
        err.set(-104, "Unrecognized data");
        return ParseStatus::Mismatch;
    }
    void trailingError(ErrorInfo& err) const override { err.set(-104, nullptr); }
    int format(std::string& out, ErrorInfo&) const override
    {
        out += m_text;
        return 0;
    }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace kestrel
