/*
 * Reads a received command header and splits it into keywords. parseHeader() checks the first
 * byte, collects the run of header characters and checks the byte after it, which it only peeks at
 * so that the caller still finds it. parseHeaderText() then strips the query mark and leading
 * colon into flags and cuts the rest at its colons.
 */
#include "orbitrax/KestrelSrc/headers.h"

#include "orbitrax/KestrelSrc/driver.h"
#include "orbitrax/KestrelSrc/utils.h"

namespace kestrel {

namespace {

constexpr ByteClass kHeaderChars =
    ByteClass::of([](int c) { return isAlnum(c) || c == '*' || c == ':' || c == '?' || c == '_'; });

} // namespace

int parseHeader(Driver& d, Header& out, ErrorInfo& err)
{
    DriverMsg t = d.peek();
    if (!t.isData() || !(isAlpha(t.byte) || t.byte == ':' || t.byte == '*')) {
        err.set(-110, "Illegal leading character");
        return -1;
    }
    // One character above the limit, so a count of 100 reveals a header that is too long.
    char buf[Header::kMaxChars + 1];
    const size_t n = d.readClass(kHeaderChars, buf, sizeof buf);
    if (n > Header::kMaxChars) {
        err.set(-112, "Command header too long");
        return -1;
    }
    t = d.peek();
    if (!(t.isWhite() || t.isUnitEnd())) {
        err.set(-110, "Illegal character in header");
        return -1;
    }
    return parseHeaderText(std::string_view(buf, n), out, err);
}

int parseHeaderText(std::string_view s, Header& out, ErrorInfo& err)
{
    out.absolute = out.query = out.common = false;
    out.count = 0;
    if (!s.empty() && s.back() == '?') {
        out.query = true;
        s.remove_suffix(1);
    }
    if (s.find('?') != std::string_view::npos) {
        err.set(-110, "Illegal character in header");
        return -1;
    }
    // The star stays in the text given to parseKeyword().
    if (!s.empty() && s.front() == '*') {
        if (s.find(':') != std::string_view::npos) {
            err.set(-110, "Colons are not allowed in common commands");
            return -1;
        }
        out.common = true;
        out.count = 1;
        return parseKeyword(s, out.keywords[0], err);
    }
    // ":SYST:ERR?" sets absolute and query and leaves "SYST:ERR", which gives two keywords.
    if (!s.empty() && s.front() == ':') {
        out.absolute = true;
        s.remove_prefix(1);
    }
    if (!s.empty() && s.back() == ':') {
        err.set(-110, "Illegal trailing colon on header");
        return -1;
    }
    for (;;) {
        const size_t colon = s.find(':');
        // Tested before the write, so a fourteenth keyword cannot run past the array.
        if (out.count == Header::kMaxKeywords) {
            err.set(-110, "Too many keywords in header");
            return -1;
        }
        if (parseKeyword(s.substr(0, colon), out.keywords[out.count], err) != 0)
            return -1;
        ++out.count;
        if (colon == std::string_view::npos)
            break;
        s.remove_prefix(colon + 1);
    }
    return 0;
}

} // namespace kestrel
