/*
 * Declares the reader for non-decimal data and a data object that holds an unsigned 32-bit value
 * with its radix letter. The getters accept whatever value is held and never set an error.
 */
#pragma once
// Non-decimal numeric program data #B, #Q, #H (IEEE 488.2 7.7.4).
#include "orbitrax/KestrelSrc/basedto.h"

namespace kestrel {

// Reads #B/#Q/#H data; the value wraps in 32 bits.
ParseStatus parseNonDecimal(Driver& d, uint32_t& value, ErrorInfo& err);

class NonDecimalDto : public DataObject {
public:
    NonDecimalDto() = default;
    NonDecimalDto(uint32_t v, char radix) : m_value(v), m_radix(radix) {}
    int typeCode() const override { return DTO_NONDECIMAL; }
    std::string helpName() const override { return "<nonDecimal>"; }
    ParseStatus parse(Driver& d, ErrorInfo& err) override;
    void trailingError(ErrorInfo& err) const override;
    int format(std::string& out, ErrorInfo& err) const override;
    bool getInt(int32_t& v, ErrorInfo&) const override
    {
        // The bits are reinterpreted as signed: #HFFFFFFFF gives -1 here but 4294967295 from
        // getInt64 and getReal.
        v = static_cast<int32_t>(m_value);
        return true;
    }
    bool getInt64(int64_t& v, ErrorInfo&) const override
    {
        v = m_value;
        return true;
    }
    bool getReal(double& v, ErrorInfo&) const override
    {
        v = m_value;
        return true;
    }
    uint32_t value() const { return m_value; }
    char radix() const { return m_radix; }

private:
    uint32_t m_value = 0;
    // Upper-case radix letter; an object that has parsed nothing formats as hexadecimal.
    char m_radix = 'H';
};

} // namespace kestrel
