/*
 * Parses a boolean in two tries: first as a number and, if none is there, as a word that must be
 * ON or OFF.
 */
#include "orbitrax/KestrelSrc/booldto.h"

#include "orbitrax/KestrelSrc/chardto.h"
#include "orbitrax/KestrelSrc/numericdto.h"
#include "orbitrax/KestrelSrc/utils.h"

namespace kestrel {

ParseStatus BoolDto::parse(Driver& d, ErrorInfo& err)
{
    double v = 0;
    ParseStatus s = parseNrf(d, v, err);
    if (s == ParseStatus::Ok) {
        // Rounding precedes the test: 0.4 becomes 0 and is OFF, while 0.5 becomes 1 and -0.5
        // becomes -1, so both are ON.
        m_value = roundHalfAway(v) != 0;
        return s;
    }
    if (s == ParseStatus::Error)
        return s;
    DriverMsg t = d.peek();
    if (!t.isData() || !isAlpha(t.byte)) {
        err.set(-104, "Unrecognized boolean data");
        return ParseStatus::Mismatch;
    }
    char word[kCharDataMax + 1];
    const size_t n = readCharWord(d, word);
    if (n > kCharDataMax) {
        err.set(-140, "Expected ON|OFF value");
        return ParseStatus::Error;
    }
    // The word has no terminating NUL, hence the explicit length. It is already upper-cased, so
    // "on" matches; a wrong word is an Error because it has been consumed.
    const std::string_view w(word, n);
    if (w == "ON" || w == "OFF") {
        m_value = w == "ON";
        return ParseStatus::Ok;
    }
    err.set(-140, "Expected ON|OFF value");
    return ParseStatus::Error;
}

void BoolDto::trailingError(ErrorInfo& err) const { err.set(-102, "Unexpected input following bool data"); }

} // namespace kestrel
