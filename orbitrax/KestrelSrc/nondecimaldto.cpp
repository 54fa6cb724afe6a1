/*
 * Reads and writes numbers given as '#', a radix letter and digits. The free function and the
 * class share one reader, which returns Mismatch with its tokens put back while the prefix is
 * unproven, and Error once the radix letter has been accepted. Formatting uses the stored radix
 * letter, so a parsed value goes out in the base it came in.
 */
#include "orbitrax/KestrelSrc/nondecimaldto.h"

#include "orbitrax/KestrelSrc/utils.h"

namespace kestrel {

namespace {

int digitValue(int c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // 99 is above all the bases used here, so the digit loop stops on such a byte.
    return 99;
}

int baseOf(int c)
{
    switch (toUpper(c)) {
    case 'B': return 2;
    case 'Q': return 8;
    case 'H': return 16;
    default: return 0;
    }
}

ParseStatus readNonDecimal(Driver& d, uint32_t& value, char& radix, ErrorInfo& err)
{
    const DriverMsg hash = d.read();
    if (!hash.isData('#')) {
        d.unread(hash);
        err.set(-104, "Unrecognized non-decimal data");
        return ParseStatus::Mismatch;
    }
    const DriverMsg r = d.read();
    if (r.isUnitEnd()) {
        // Put back in reverse order of reading, so that '#' comes out first again.
        d.unread(r);
        d.unread(hash);
        err.set(-120, "Unexpected termination");
        return ParseStatus::Mismatch;
    }
    const int base = baseOf(r.byte);
    if (base == 0) {
        d.unread(r);
        d.unread(hash);
        // A wrong radix letter is a non-decimal number written wrongly; anything else after '#' is
        // no non-decimal data at all.
        if (isAlpha(r.byte))
            err.set(-120, "Invalid character after number sign");
        else
            err.set(-104, "Unrecognized non-decimal data");
        return ParseStatus::Mismatch;
    }
    radix = toUpper(r.byte);
    uint32_t v = 0;
    size_t digits = 0;
    for (;;) {
        const DriverMsg t = d.read();
        if (!t.isData() || digitValue(t.byte) >= base) {
            d.unread(t);
            break;
        }
        // Unsigned arithmetic drops the high bits: #H1FFFFFFFF yields FFFFFFFF.
        v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(digitValue(t.byte));
        ++digits;
    }
    if (digits == 0) {
        err.set(-120, "Unexpected termination");
        return ParseStatus::Error;
    }
    value = v;
    return ParseStatus::Ok;
}

} // namespace

ParseStatus parseNonDecimal(Driver& d, uint32_t& value, ErrorInfo& err)
{
    char radix;
    return readNonDecimal(d, value, radix, err);
}

ParseStatus NonDecimalDto::parse(Driver& d, ErrorInfo& err) { return readNonDecimal(d, m_value, m_radix, err); }

void NonDecimalDto::trailingError(ErrorInfo& err) const
{
    err.set(-121, "Unexpected input following non-decimal data");
}

int NonDecimalDto::format(std::string& out, ErrorInfo&) const
{
    // An unknown radix letter falls back to hexadecimal.
    const int base = baseOf(m_radix) ? baseOf(m_radix) : 16;
    char digits[40];
    size_t n = 0;
    uint32_t v = m_value;
    // Digits are produced lowest first and reversed on output; the do-while gives zero one digit.
    do {
        digits[n++] = "0123456789ABCDEF"[v % static_cast<uint32_t>(base)];
        v /= static_cast<uint32_t>(base);
    } while (v);
    // Binary is padded to 16 digits: 5 becomes #B0000000000000101, while larger values may use up
    // to 32.
    if (base == 2)
        while (n < 16)
            digits[n++] = '0';
    out.push_back('#');
    out.push_back(base == 2 ? 'B' : base == 8 ? 'Q' : 'H');
    while (n)
        out.push_back(digits[--n]);
    return 0;
}

} // namespace kestrel
