/*
 * Matches character data against a table of keywords and writes the chosen keyword back. A table
 * is built once by make() or names() and then shared as a constant, so an index into it stays
 * valid. An EnumDto gets its index from parse() for received data or from reply() for a response,
 * and format() and getEnum() work from that index. An index of -1 means that no entry is chosen,
 * and both then report an error.
 */
#include "orbitrax/KestrelSrc/enumdto.h"

#include "orbitrax/KestrelSrc/chardto.h"
#include "orbitrax/KestrelSrc/stubskestrel.h"

#include <cstdio>

namespace kestrel {

// One bad token rejects the whole table: the partly filled one is released and the caller gets
// null.
std::shared_ptr<const EnumTable> EnumTable::make(std::initializer_list<std::pair<const char*, int>> tokens)
{
    if (!kestrelCheck(tokens.size() <= kMaxEntries, "enumeration table larger than 48"))
        return nullptr;
    auto t = std::make_shared<EnumTable>();
    for (const auto& [text, value] : tokens) {
        Entry e{{}, value};
        if (!kestrelCheck(parseKeywordDef(text, e.def), "illegal enumeration token"))
            return nullptr;
        t->m_entries.push_back(std::move(e));
    }
    return t;
}

// Each token's value is its position, 0, 1, 2 and so on. Clearing m_hasValues turns off the
// special meaning of -1 in the searches.
std::shared_ptr<const EnumTable> EnumTable::names(std::initializer_list<const char*> tokens)
{
    if (!kestrelCheck(tokens.size() <= kMaxEntries, "enumeration table larger than 48"))
        return nullptr;
    auto t = std::make_shared<EnumTable>();
    t->m_hasValues = false;
    int i = 0;
    for (const char* text : tokens) {
        Entry e{{}, i++};
        if (!kestrelCheck(parseKeywordDef(text, e.def), "illegal enumeration token"))
            return nullptr;
        t->m_entries.push_back(std::move(e));
    }
    return t;
}

// Skipped entries still count, so the result indexes entries() directly. When two entries match,
// the earlier one wins.
int EnumTable::find(std::string_view upperToken, bool suffixPresent, int suffix) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_hasValues && m_entries[i].value == -1)
            continue;
        if (m_entries[i].def.matches(upperToken, suffixPresent, suffix))
            return static_cast<int>(i);
    }
    return -1;
}

// In a table with values, -1 marks an unmatchable entry, so asking for -1 finds nothing. If
// several tokens share a value, the first is the one a reply will show.
int EnumTable::findValue(int value) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].value == value && (value != -1 || !m_hasValues))
            return static_cast<int>(i);
    return -1;
}

std::string EnumTable::helpText() const
{
    std::string s;
    for (const Entry& e : m_entries) {
        if (!s.empty())
            s.push_back('|');
        // The stored long form is all upper case; shortLen restores the mixed spelling. INTERNAL
        // with a short length of 3 becomes "INTernal".
        for (size_t i = 0; i < e.def.longForm.size(); ++i)
            s.push_back(i < e.def.shortLen ? e.def.longForm[i] : toLower(e.def.longForm[i]));
        if (e.def.suffixRule || e.def.anySuffix)
            s += "[1]";
    }
    return s;
}

// A value missing from the table is not reported here: the index becomes -1 and format() fails
// later with -120.
std::unique_ptr<EnumDto> EnumDto::reply(std::shared_ptr<const EnumTable> table, int value)
{
    auto e = std::make_unique<EnumDto>(std::move(table), false);
    e->m_value = value;
    // The search must go through e->m_table, because the parameter was moved from above.
    e->m_index = e->m_table ? e->m_table->findValue(value) : -1;
    return e;
}

ParseStatus EnumDto::parse(Driver& d, ErrorInfo& err)
{
    char buf[13];
    size_t n = 0;
    const ParseStatus s = readCharData(d, buf, n, err);
    if (s != ParseStatus::Ok)
        return s;
    // Trailing digits are the suffix, as in a header keyword.
    size_t digits = 0;
    // Stopping before the first character leaves at least one for the name. "CH12" has two
    // trailing digits, so the name is "CH" and the suffix 12.
    while (digits < n - 1 && isDigit(buf[n - 1 - digits]))
        ++digits;
    m_suffixPresent = digits > 0;
    // An omitted suffix counts as 1, while m_suffixPresent still records that it was not written.
    m_suffix = 1;
    if (digits) {
        // Six digits give at most 999999, so the sum below cannot overflow an int.
        if (digits > 6) {
            err.set(-141, "Invalid enumeration");
            return ParseStatus::Error;
        }
        int v = 0;
        for (size_t i = n - digits; i < n; ++i)
            v = v * 10 + (buf[i] - '0');
        m_suffix = v;
    }
    m_index = m_table ? m_table->find(std::string_view(buf, n - digits), m_suffixPresent, m_suffix) : -1;
    if (m_index < 0) {
        err.set(-141, "Invalid enumeration");
        return ParseStatus::Error;
    }
    return ParseStatus::Ok;
}

void EnumDto::trailingError(ErrorInfo& err) const { err.set(-141, "Unexpected input following character data"); }

// Checks the index before touching out, so a failure adds nothing to the response.
int EnumDto::format(std::string& out, ErrorInfo& err) const
{
    if (!m_table || m_index < 0 || static_cast<size_t>(m_index) >= m_table->entries().size()) {
        err.set(-120, "Invalid Token Value");
        return -1;
    }
    const KeywordDef& def = m_table->entries()[static_cast<size_t>(m_index)].def;
    out += m_long ? std::string_view(def.longForm) : def.shortForm();
    // A suffix is repeated only if it was received; reply objects have none.
    if (m_suffixPresent) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", m_suffix);
        out += buf;
    }
    return 0;
}

// Leaves v unchanged on failure. The index needs no upper check, as it is only ever set by a
// search of this same table or to -1.
bool EnumDto::getEnum(int& v, ErrorInfo& err) const
{
    if (!m_table || m_index < 0) {
        err.set(-141, "Invalid enumeration");
        return false;
    }
    v = m_table->entries()[static_cast<size_t>(m_index)].value;
    return true;
}

} // namespace kestrel
