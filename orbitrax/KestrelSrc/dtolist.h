#pragma once
// The ordered data objects of one unit's parameters or one query's response (at most 128). The
// list owns what is appended to it.
#include "orbitrax/KestrelSrc/basedto.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kestrel {

class DtoPool;
class EnumTable;

class DtoList {
public:
    static constexpr size_t kMaxItems = 128;

    explicit DtoList(DtoPool* pool = nullptr) : m_pool(pool) { m_items.reserve(8); }
    ~DtoList() { clear(); }
    DtoList(const DtoList&) = delete;
    DtoList& operator=(const DtoList&) = delete;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    DataObject* at(size_t i) const { return i < m_items.size() ? m_items[i].get() : nullptr; }
    void clear();

    // Appends and takes ownership. Appending clears the error record the processor set for the
    // running handler. Returns false (and drops the object) when the list is full.
    bool append(std::unique_ptr<DataObject> o);
    void setErrorRecord(ErrorInfo* e) { m_err = e; }

    // Value access by position; false with err set when absent or unusable.
    bool getInt(size_t i, int32_t& v, ErrorInfo& err) const;
    bool getInt64(size_t i, int64_t& v, ErrorInfo& err) const;
    bool getReal(size_t i, double& v, ErrorInfo& err) const;
    bool getBool(size_t i, bool& v, ErrorInfo& err) const;
    bool getEnum(size_t i, int& v, ErrorInfo& err) const;
    // Copied into a 1024-byte buffer (at most 1023 characters).
    bool getText(size_t i, std::string& v, ErrorInfo& err) const;

    // Reply helpers.
    bool replyInt(int v);
    bool replyReal(double v);
    bool replyInt64(long long v);
    bool replyBool(bool v);
    bool replyString(std::string_view s);
    bool replyEnum(std::shared_ptr<const EnumTable> table, int value);
    bool replyArbAscii(std::string_view s);

private:
    bool missing(size_t i, ErrorInfo& err) const;

    std::vector<std::unique_ptr<DataObject>> m_items;
    DtoPool* m_pool;
    ErrorInfo* m_err = nullptr;
};

} // namespace kestrel
