/*
 * Parses decimal numbers and the numeric keywords, converts them to integers with range checks,
 * and formats replies. parseNrf works in two passes: it first collects the characters that can
 * belong to a number, then checks them against the grammar while building a space-free copy for
 * strtod. NumericDto tries a decimal number, then a non-decimal one, then a keyword, going on to
 * the next step when the one before reports Mismatch. The kind it stores decides later whether the
 * getters hand out a value and which format a reply takes.
 */
#include "orbitrax/KestrelSrc/numericdto.h"

#include "orbitrax/KestrelSrc/nondecimaldto.h"
#include "orbitrax/KestrelSrc/utils.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestrel {

namespace {

constexpr size_t kMaxText = 360;   // number text of this length or more exceeds the device
constexpr size_t kMaxMantissa = 255;

// Bytes that belong to a number: digits, signs, point, and white space (codes 0..32, not LF).
bool isNumberChar(const DriverMsg& t)
{
    if (!t.isData() || t.isTerminator())
        return false;
    const int c = t.byte;
    return isDigit(c) || c == '+' || c == '-' || c == '.' || c <= 32;
}

size_t countDigits(const char* s, size_t& i, size_t n)
{
    size_t k = 0;
    while (i < n && isDigit(s[i])) {
        ++i;
        ++k;
    }
    return k;
}

void skipSpaces(const char* s, size_t& i, size_t n)
{
    while (i < n && s[i] == ' ')
        ++i;
}

ParseStatus fail(ErrorInfo& err, int code, const char* msg)
{
    err.set(code, msg);
    return ParseStatus::Error;
}

} // namespace

// IEEE 488.2 7.7.2.2 <DECIMAL NUMERIC PROGRAM DATA>, with white space allowed inside as the
// instrument has always accepted it ("1.5 E- 3").
ParseStatus parseNrf(Driver& d, double& value, ErrorInfo& err)
{
    // Peeking leaves the token in place on Mismatch, which lets NumericDto::parse try its other
    // forms.
    DriverMsg t = d.peek();
    if (!t.isData() || !(isDigit(t.byte) || t.byte == '+' || t.byte == '-' || t.byte == '.')) {
        err.set(-104, "Unrecognized NRf data");
        return ParseStatus::Mismatch;
    }
    // Leading zeros of the mantissa are not stored, so that any number of them is accepted.
    char text[kMaxText];
    size_t n = 0;
    // Remembers that a zero was dropped, so that "0" or "000" still counts as having digits.
    bool leadZero = false;
    bool significant = false; // a stored mantissa character other than a sign
    bool inExp = false;
    bool tooLong = false;
    for (;;) {
        t = d.read();
        if (isNumberChar(t)) {
            const char c = t.byte <= 32 ? ' ' : static_cast<char>(t.byte);
            // "007.50" is stored as "7.50" and "0.05" as ".05": the point ends the dropping of
            // zeros, so those of the fraction stay.
            if (!inExp && !significant && c == '0') {
                leadZero = true;
                continue;
            }
            // A sign does not end the dropping, so "-007" is stored as "-7".
            if (c != '+' && c != '-')
                significant = true;
            if (n == kMaxText - 1) {
                tooLong = true;
                continue; // keep consuming the number; it is refused below
            }
            text[n++] = c;
            continue;
        }
        if (!inExp && t.isData() && (t.byte == 'E' || t.byte == 'e')) {
            // Looks one token past the E before taking it as an exponent. In "5EX" the E is put
            // back and the number ends at 5; in a bare "5E" it is taken, so the missing digits are
            // reported below.
            const DriverMsg after = d.peek();
            if (after.isUnitEnd() || (after.isData() && (isDigit(after.byte) || after.byte == '+' || after.byte == '-' ||
                                                         after.byte <= 32))) {
                inExp = true;
                significant = true;
                if (n == kMaxText - 1)
                    tooLong = true;
                else
                    text[n++] = 'E';
                continue;
            }
        }
        d.unread(t);
        break;
    }
    if (tooLong)
        return fail(err, -120, "Number exceeds device capabilities");

    // Grammar: [sign] digits [. digits] [ws] [E [ws] [sign] [ws] digits] [ws]
    size_t i = 0;
    // Rebuilt number without spaces or a leading plus. It can outgrow text by a restored zero and
    // the terminator, which the spare bytes cover.
    char norm[kMaxText + 8];
    size_t m = 0;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            norm[m++] = '-';
        ++i;
    }
    size_t intStart = i;
    size_t intDigits = countDigits(text, i, n);
    // Restores one zero for the dropped ones: "000" becomes "0", and "0.5", stored as ".5",
    // becomes "0.5" again.
    if (intDigits == 0 && leadZero)
        norm[m++] = '0';
    std::memcpy(norm + m, text + intStart, intDigits);
    m += intDigits;
    size_t fracDigits = 0;
    size_t fracStart = i;
    if (i < n && text[i] == '.') {
        ++i;
        fracStart = i;
        fracDigits = countDigits(text, i, n);
        norm[m++] = '.';
        std::memcpy(norm + m, text + fracStart, fracDigits);
        m += fracDigits;
    }
    if (intDigits + fracDigits == 0 && !leadZero)
        return fail(err, -121, "No digits encountered before or after decimal point");
    // Mantissa digits counted without leading zeros (those of the fraction too when the integer
    // part is zero).
    size_t mant = intDigits + fracDigits;
    // For "0.0012" the fraction has 4 digits, 2 of them leading zeros, so 2 count towards the
    // limit.
    if (intDigits == 0) {
        size_t z = 0;
        while (z < fracDigits && text[fracStart + z] == '0')
            ++z;
        mant -= z;
    }
    if (mant > kMaxMantissa)
        return fail(err, -124, "Exceeds 255 characters");
    skipSpaces(text, i, n);
    if (i < n && text[i] == 'E') {
        ++i;
        norm[m++] = 'e';
        skipSpaces(text, i, n);
        if (i < n && (text[i] == '+' || text[i] == '-'))
            norm[m++] = text[i++];
        skipSpaces(text, i, n);
        const size_t expStart = i;
        const size_t expDigits = countDigits(text, i, n);
        // Text that ends here, as in "1E+", lacks its digits (-121); another character in their
        // place, as in "1E+-3", is a malformed number (-120).
        if (expDigits == 0) {
            if (i == n)
                return fail(err, -121, "No digits encountered in expontent");
            return fail(err, -120, "Unrecognized NRf data");
        }
        // With both sides five digits long, comparing characters gives the numeric order: "32000"
        // passes and "32001" is refused. The sign was handled earlier, so the limit holds both
        // ways.
        if (expDigits > 5 || (expDigits == 5 && std::strncmp(text + expStart, "32000", 5) > 0))
            return fail(err, -123, "Exceeds +/-32000");
        std::memcpy(norm + m, text + expStart, expDigits);
        m += expDigits;
        skipSpaces(text, i, n);
    }
    // Spaces may surround the parts but not split a run of digits: "1 2" leaves the 2 over and is
    // refused.
    if (i != n)
        return fail(err, -120, "Unrecognized NRf data");
    norm[m] = '\0';
    char* endp = nullptr;
    double v = std::strtod(norm, &endp);
    // strtod must use the whole text. It follows the C locale settings, so under a decimal point
    // other than '.', "1.5" would stop at the point and be refused here.
    if (endp != norm + m)
        return fail(err, -120, "Unrecognized NRf data");
    // The limit itself, 9.9e37, passes. "1E400" overflows to infinity in strtod and is refused,
    // with value set to the NAN marker as well as the error.
    if (!(std::fabs(v) <= kInf)) {
        value = kNan;
        return fail(err, -120, "Number exceeds device capabilities");
    }
    value = v == 0 ? 0.0 : v; // -0 is stored as +0
    return ParseStatus::Ok;
}

bool realToInt(double v, int32_t& out, ErrorInfo& err)
{
    // The range is tested after rounding, so 2147483647.2 still fits. The negated test also
    // refuses a NaN, whose comparisons are false.
    const double r = roundHalfAway(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
        err.set(-222, nullptr);
        return false;
    }
    out = static_cast<int32_t>(r);
    return true;
}

bool realToInt64(double v, int64_t& out, ErrorInfo& err)
{
    const double r = roundHalfAway(v);
    // The upper bound is exclusive because 2^63 - 1 has no exact double; the constant is 2^63,
    // which the cast could not hold.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) {
        err.set(-222, nullptr);
        return false;
    }
    out = static_cast<int64_t>(r);
    return true;
}

void NrfDto::trailingError(ErrorInfo& err) const { err.set(-121, "Unexpected input following numeric data"); }

int NrfDto::format(std::string& out, ErrorInfo&) const
{
    char buf[64];
    // 1.5 is written as 1.50000000E+00.
    std::snprintf(buf, sizeof buf, "%.8E", m_value);
    out += buf;
    return 0;
}

bool NrfDto::getInt(int32_t& v, ErrorInfo& err) const { return realToInt(m_value, v, err); }
bool NrfDto::getInt64(int64_t& v, ErrorInfo& err) const { return realToInt64(m_value, v, err); }

namespace {

struct NumKeyword {
    const char* text;
    int kind;
};
// Upper-case short and long forms, compared as whole words, so "MINI" matches neither MIN nor
// MINIMUM.
constexpr NumKeyword kNumKeywords[] = {
    {"MIN", NUM_MIN},   {"MINIMUM", NUM_MIN}, {"MAX", NUM_MAX},      {"MAXIMUM", NUM_MAX},    {"DEF", NUM_DEF},
    {"DEFAULT", NUM_DEF}, {"UP", NUM_UP},     {"DOWN", NUM_DOWN},    {"NAN", NUM_NAN},        {"INF", NUM_INF},
    {"INFINITY", NUM_INF}, {"NINF", NUM_NINF}, {"NINFINITY", NUM_NINF},
};

} // namespace

ParseStatus NumericDto::parse(Driver& d, ErrorInfo& err)
{
    ParseStatus s = parseNrf(d, m_value, err);
    if (s != ParseStatus::Mismatch) {
        // A number equal to the infinity marker is classed as that keyword: a received 9.9E37
        // becomes NUM_INF, and getReal then refuses it.
        m_kind = m_value == kInf ? NUM_INF : m_value == -kInf ? NUM_NINF : m_value == kNan ? NUM_NAN : NUM_PLAIN;
        return s;
    }
    uint32_t bits = 0;
    s = parseNonDecimal(d, bits, err);
    if (s == ParseStatus::Ok) {
        m_value = static_cast<double>(bits);
        m_kind = NUM_PLAIN;
        return s;
    }
    if (s == ParseStatus::Error)
        return s;
    DriverMsg t = d.peek();
    if (t.isData('#') && err.code == -120)
        return ParseStatus::Mismatch; // a '#' form written wrongly: the non-decimal step's error stands
    if (!t.isData() || !isAlpha(t.byte)) {
        err.set(-104, "Unrecognized numeric data");
        return ParseStatus::Mismatch;
    }
    // Holds the longest keyword, NINFINITY with 9 letters; a tenth letter is refused. The letters
    // are consumed by then, so failures from here on are Error, not Mismatch.
    char word[10];
    size_t n = 0;
    for (;;) {
        t = d.read();
        if (!t.isData() || !isAlpha(t.byte)) {
            d.unread(t);
            break;
        }
        if (n == 9) {
            err.set(-120, "Unrecognized numeric character data");
            return ParseStatus::Error;
        }
        word[n++] = toUpper(t.byte);
    }
    const std::string_view w(word, n);
    for (const NumKeyword& k : kNumKeywords) {
        if (w == k.text) {
            m_kind = k.kind;
            // MIN, MAX, DEF, UP and DOWN store 0 as a placeholder, so callers of value() must look
            // at kind() first.
            m_value = k.kind == NUM_NAN ? kNan : k.kind == NUM_INF ? kInf : k.kind == NUM_NINF ? -kInf : 0;
            return ParseStatus::Ok;
        }
    }
    err.set(-120, "Unrecognized numeric character data");
    return ParseStatus::Error;
}

void NumericDto::trailingError(ErrorInfo& err) const { err.set(-121, "Unexpected input following numeric data"); }

int NumericDto::format(std::string& out, ErrorInfo& err) const
{
    // Large enough for "%.8f" of the largest double, which has 309 digits before the point.
    char buf[400];
    // NAN and the infinities keep their SCPI values whatever the format.
    const int fmt = (m_kind == NUM_NAN || m_kind == NUM_INF || m_kind == NUM_NINF) ? FMT_EXP : m_format;
    switch (fmt) {
    case FMT_INT: {
        int32_t v;
        if (!realToInt(m_value, v, err))
            return -1;
        std::snprintf(buf, sizeof buf, "%d", v);
        break;
    }
    case FMT_FIXED: std::snprintf(buf, sizeof buf, "%.8f", m_value); break;
    case FMT_INT64: {
        // A double has 53 bits of precision, so 9007199254740993 would come out as
        // 9007199254740992. Values from setInt64 are therefore printed from m_int, others are
        // converted from the double.
        int64_t v = m_int;
        if (!m_exact && !realToInt64(m_value, v, err))
            return -1;
        std::snprintf(buf, sizeof buf, "%" PRId64, v);
        break;
    }
    default: std::snprintf(buf, sizeof buf, "%.8E", m_value); break;
    }
    out += buf;
    return 0;
}

namespace {
bool refuseKeyword(int kind, ErrorInfo& err)
{
    // NAN and the infinities are refused as well as MIN, MAX and the rest. The getters test this
    // first, so the caller's v stays unchanged on refusal.
    if (kind == NUM_PLAIN)
        return true;
    err.set(-224, "Numeric keyword not allowed");
    return false;
}
} // namespace

bool NumericDto::getInt(int32_t& v, ErrorInfo& err) const
{
    return refuseKeyword(m_kind, err) && realToInt(m_value, v, err);
}

bool NumericDto::getInt64(int64_t& v, ErrorInfo& err) const
{
    return refuseKeyword(m_kind, err) && realToInt64(m_value, v, err);
}

bool NumericDto::getReal(double& v, ErrorInfo& err) const
{
    if (!refuseKeyword(m_kind, err))
        return false;
    v = m_value;
    return true;
}

} // namespace kestrel
