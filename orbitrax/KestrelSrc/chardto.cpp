/*
 * Reads words of character data and holds them upper-cased in a fixed buffer of 12 characters plus
 * a NUL.
 */
#include "orbitrax/KestrelSrc/chardto.h"

#include "orbitrax/KestrelSrc/utils.h"

#include <algorithm>
#include <cstring>

namespace kestrel {

namespace {

constexpr ByteClass kWordChars = ByteClass::of([](int c) { return isAlnum(c) || c == '_'; });

} // namespace

size_t readCharWord(Driver& d, char* buf)
{
    // Asking for one character more than allowed makes an over-long word show itself as a length
    // of 13. The buffer is then full, so callers check the length before adding a NUL.
    const size_t n = d.readClass(kWordChars, buf, kCharDataMax + 1);
    for (size_t i = 0; i < n; ++i)
        buf[i] = toUpper(buf[i]);
    return n;
}

ParseStatus readCharData(Driver& d, char* buf, size_t& n, ErrorInfo& err)
{
    DriverMsg t = d.peek();
    // The word class also admits digits and '_', so the leading letter is checked here, by a peek
    // that leaves the input in place on a Mismatch.
    if (!t.isData() || !isAlpha(t.byte)) {
        err.set(-104, "Unrecognized character data");
        return ParseStatus::Mismatch;
    }
    n = readCharWord(d, buf);
    if (n > kCharDataMax) {
        err.set(-144, "Exceeds 12 characters");
        return ParseStatus::Error;
    }
    buf[n] = '\0';
    return ParseStatus::Ok;
}

CharDto::CharDto(std::string_view text)
{
    m_len = std::min<size_t>(text.size(), 12);
    for (size_t i = 0; i < m_len; ++i)
        m_text[i] = toUpper(text[i]);
}

void CharDto::trailingError(ErrorInfo& err) const { err.set(-141, "Unexpected input following character data"); }

bool CharDto::getText(char* buf, size_t size, ErrorInfo&) const
{
    if (size == 0)
        return true;
    // Longer text is cut to fit: with size 4, "IMMEDIATE" gives "IMM" and a NUL.
    const size_t n = std::min(m_len, size - 1);
    std::memcpy(buf, m_text, n);
    buf[n] = '\0';
    return true;
}

} // namespace kestrel
