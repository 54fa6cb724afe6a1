/*
 * Reads quoted string data from the driver and writes it back as a quoted reply, with a quote
 * inside the text doubled.
 */
#include "orbitrax/KestrelSrc/stringdto.h"

#include <algorithm>
#include <cstring>

namespace kestrel {

std::unique_ptr<StringDto> StringDto::reply(std::string_view text)
{
    auto s = std::make_unique<StringDto>(text.size());
    s->m_text.assign(text);
    return s;
}

ParseStatus StringDto::parse(Driver& d, ErrorInfo& err)
{
    // Only peeked at, so on a mismatch the input is left unread.
    const DriverMsg open = d.peek();
    if (!open.isData('"') && !open.isData('\'')) {
        err.set(-104, "Unrecognized string data");
        return ParseStatus::Mismatch;
    }
    d.read();
    m_text.clear();
    for (;;) {
        const DriverMsg t = d.read();
        if (!t.isData() || t.isTerminator()) {
            d.unread(t); // the terminator still ends the message
            err.set(-151, "Premature termination");
            return ParseStatus::Error;
        }
        if (t.byte == open.byte) {
            // A quote ends the string unless the same quote follows: "a""b" yields a"b. The other
            // kind of quote is ordinary text.
            const DriverMsg next = d.read();
            if (!next.isData(static_cast<char>(open.byte))) {
                d.unread(next);
                return ParseStatus::Ok;
            }
        }
        // Tested after the closing quote, so a string of exactly m_max characters is accepted. A
        // doubled quote counts once.
        if (m_text.size() == m_max) {
            err.set(-150, "String too large");
            return ParseStatus::Error;
        }
        m_text.push_back(static_cast<char>(t.byte));
    }
}

void StringDto::trailingError(ErrorInfo& err) const { err.set(-151, "Unexpected input following string data"); }

int StringDto::format(std::string& out, ErrorInfo&) const
{
    out.push_back('"');
    for (char c : m_text) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return 0;
}

bool StringDto::getText(char* buf, size_t size, ErrorInfo&) const
{
    if (size == 0)
        return true;
    // Longer text is cut to leave room for the terminating null, and the result is still true.
    const size_t n = std::min(m_text.size(), size - 1);
    std::memcpy(buf, m_text.data(), n);
    buf[n] = '\0';
    return true;
}

} // namespace kestrel
