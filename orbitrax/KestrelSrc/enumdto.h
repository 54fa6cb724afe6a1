#pragma once
// Enumerated character data: one token of a table ("INTernal|EXTernal"), matched like a keyword
// (long form or exact short form, with an optional numeric suffix).
#include "orbitrax/KestrelSrc/basedto.h"
#include "orbitrax/KestrelSrc/keyworddef.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace kestrel {

class EnumTable {
public:
    static constexpr size_t kMaxEntries = 48;

    struct Entry {
        KeywordDef def;
        int value;
    };

    // Token texts with values; entries with the value -1 never match. Returns null when a token
    // is not a legal keyword definition or there are more than 48.
    static std::shared_ptr<const EnumTable> make(std::initializer_list<std::pair<const char*, int>> tokens);
    // Tokens without values (used only as alternatives of a pattern).
    static std::shared_ptr<const EnumTable> names(std::initializer_list<const char*> tokens);

    // Index of the first entry that the upper-case token matches, or -1.
    int find(std::string_view upperToken, bool suffixPresent, int suffix) const;
    // Index of the entry with this value, or -1.
    int findValue(int value) const;
    const std::vector<Entry>& entries() const { return m_entries; }
    bool hasValues() const { return m_hasValues; }
    std::string helpText() const;

private:
    std::vector<Entry> m_entries;
    bool m_hasValues = true;
};

class EnumDto : public DataObject {
public:
    EnumDto(std::shared_ptr<const EnumTable> table, bool longForm) : m_table(std::move(table)), m_long(longForm) {}
    // Reply object: the entry with this value, written in short form.
    static std::unique_ptr<EnumDto> reply(std::shared_ptr<const EnumTable> table, int value);

    int typeCode() const override { return DTO_ENUM; }
    std::string helpName() const override { return m_table ? m_table->helpText() : std::string(); }
    ParseStatus parse(Driver& d, ErrorInfo& err) override;
    void trailingError(ErrorInfo& err) const override;
    int format(std::string& out, ErrorInfo& err) const override;
    bool getEnum(int& v, ErrorInfo& err) const override;
    bool fits(const DtoFactory& f) const override { return f.type == DTO_ENUM && f.table == m_table && f.longForm == m_long; }
    void reset() override
    {
        m_index = -1;
        m_suffix = 1;
        m_suffixPresent = false;
    }
    int index() const { return m_index; }
    int suffix() const { return m_suffix; }

private:
    std::shared_ptr<const EnumTable> m_table;
    bool m_long;
    int m_index = -1;
    int m_value = -1; // reply objects: the value asked for
    int m_suffix = 1;
    bool m_suffixPresent = false;
};

} // namespace kestrel
