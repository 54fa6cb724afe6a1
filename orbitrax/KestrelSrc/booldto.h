/*
 * Holds one truth value, set by parsing or by the constructor, and writes it back as the digit 1
 * or 0 whatever spelling was read.
 */
#pragma once
// Boolean program data (SCPI 1999 vol. 1, 7.3): ON, OFF or a number (non-zero after rounding is ON).
#include "orbitrax/KestrelSrc/basedto.h"

namespace kestrel {

class BoolDto : public DataObject {
public:
    BoolDto() = default;
    explicit BoolDto(bool v) : m_value(v) {}
    int typeCode() const override { return DTO_BOOL; }
    std::string helpName() const override { return "<Boolean>"; }
    ParseStatus parse(Driver& d, ErrorInfo& err) override;
    void trailingError(ErrorInfo& err) const override;
    int format(std::string& out, ErrorInfo&) const override
    {
        out.push_back(m_value ? '1' : '0');
        return 0;
    }
    bool getBool(bool& v, ErrorInfo&) const override
    {
        v = m_value;
        return true;
    }
    // Gives the truth value, not the number that was parsed: input of 5 is stored as true and
    // comes back as 1.
    bool getInt(int32_t& v, ErrorInfo&) const override
    {
        v = m_value ? 1 : 0;
        return true;
    }
    bool value() const { return m_value; }

private:
    bool m_value = false;
};

} // namespace kestrel
