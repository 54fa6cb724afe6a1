#pragma once
// Decimal numeric program data (IEEE 488.2 7.7.2 NRf) and the SCPI <numeric_value> with its
// keywords MINimum, MAXimum, DEFault, UP, DOWN, NAN, INFinity, NINFinity.
#include "orbitrax/KestrelSrc/basedto.h"

namespace kestrel {

// Reads NRf at the current token: Mismatch (nothing consumed) when it cannot start here.
ParseStatus parseNrf(Driver& d, double& value, ErrorInfo& err);

class NrfDto : public DataObject {
public:
    NrfDto() = default;
    explicit NrfDto(double v) : m_value(v) {}
    int typeCode() const override { return DTO_NRF; }
    std::string helpName() const override { return "<Nrf>"; }
    ParseStatus parse(Driver& d, ErrorInfo& err) override { return parseNrf(d, m_value, err); }
    void trailingError(ErrorInfo& err) const override;
    int format(std::string& out, ErrorInfo& err) const override;
    bool getInt(int32_t& v, ErrorInfo& err) const override;
    bool getInt64(int64_t& v, ErrorInfo& err) const override;
    bool getReal(double& v, ErrorInfo&) const override
    {
        v = m_value;
        return true;
    }
    double value() const { return m_value; }

protected:
    double m_value = 0;
};

enum NumKind { NUM_MIN = 0, NUM_MAX, NUM_DEF, NUM_UP, NUM_DOWN, NUM_NAN, NUM_INF, NUM_NINF, NUM_PLAIN };
enum NumFormat { FMT_INT = 0, FMT_FIXED = 1, FMT_EXP = 2, FMT_INT64 = 3 };

inline constexpr double kNan = 9.91e37;
inline constexpr double kInf = 9.9e37;

class NumericDto : public DataObject {
public:
    NumericDto() = default;
    NumericDto(double v, int format) { set(v, format); }
    // A reply value, kept exact for the 64-bit format.
    void set(double v, int format)
    {
        m_value = v;
        m_kind = NUM_PLAIN;
        m_format = format;
        m_exact = false;
    }
    void setInt64(long long v)
    {
        set(static_cast<double>(v), FMT_INT64);
        m_int = v;
        m_exact = true;
    }
    int typeCode() const override { return DTO_NUMERIC; }
    std::string helpName() const override { return "<numeric_value>"; }
    ParseStatus parse(Driver& d, ErrorInfo& err) override;
    void trailingError(ErrorInfo& err) const override;
    int format(std::string& out, ErrorInfo& err) const override;
    // Handlers that expect a number refuse the keywords (MIN, MAX, ...) with an error.
    bool getInt(int32_t& v, ErrorInfo& err) const override;
    bool getInt64(int64_t& v, ErrorInfo& err) const override;
    bool getReal(double& v, ErrorInfo& err) const override;
    void reset() override
    {
        m_value = 0;
        m_kind = NUM_PLAIN;
        m_format = FMT_INT;
        m_exact = false;
    }
    double value() const { return m_value; }
    int kind() const { return m_kind; }
    int responseFormat() const { return m_format; }

private:
    double m_value = 0;
    int m_kind = NUM_PLAIN;
    int m_format = FMT_INT;
    long long m_int = 0;
    bool m_exact = false;
};

// Range-checked conversions shared by the numeric types.
bool realToInt(double v, int32_t& out, ErrorInfo& err);
bool realToInt64(double v, int64_t& out, ErrorInfo& err);

} // namespace kestrel
