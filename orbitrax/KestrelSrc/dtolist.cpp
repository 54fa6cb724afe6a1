/*
 * Holds the data objects of a unit or response and moves them between the handlers and the pool.
 * Getters check the position first and then leave the conversion to the object; reply helpers
 * build an object and hand it to append(), whose result they return. Clearing the list returns
 * objects to the pool, and the destructor clears too, so a pool must outlive the lists that use
 * it.
 */
#include "orbitrax/KestrelSrc/dtolist.h"

#include "orbitrax/KestrelSrc/arbasciidto.h"
#include "orbitrax/KestrelSrc/booldto.h"
#include "orbitrax/KestrelSrc/dtopool.h"
#include "orbitrax/KestrelSrc/enumdto.h"
#include "orbitrax/KestrelSrc/numericdto.h"
#include "orbitrax/KestrelSrc/stringdto.h"

namespace kestrel {

void DtoList::clear()
{
    for (auto& o : m_items) {
        // Arbitrary ASCII objects are not recycled; they are destroyed with the vector entries
        // below, as is everything when there is no pool.
        if (m_pool && o->typeCode() != DTO_ARBASCII)
            m_pool->give(std::move(o));
    }
    m_items.clear();
}

bool DtoList::append(std::unique_ptr<DataObject> o)
{
    // The object is held by value, so a refused one is destroyed on return and the error record
    // stays as it was.
    if (!o || m_items.size() >= kMaxItems)
        return false;
    o->ownedByList = true;
    m_items.push_back(std::move(o));
    if (m_err)
        m_err->clear();
    return true;
}

bool DtoList::missing(size_t i, ErrorInfo& err) const
{
    if (i < m_items.size())
        return false;
    // Too few parameters are reported here, at the access, so a handler can read an optional
    // position after checking size().
    err.set(-109, nullptr);
    return true;
}

bool DtoList::getInt(size_t i, int32_t& v, ErrorInfo& err) const
{
    return !missing(i, err) && m_items[i]->getInt(v, err);
}
bool DtoList::getInt64(size_t i, int64_t& v, ErrorInfo& err) const
{
    return !missing(i, err) && m_items[i]->getInt64(v, err);
}
bool DtoList::getReal(size_t i, double& v, ErrorInfo& err) const
{
    return !missing(i, err) && m_items[i]->getReal(v, err);
}
bool DtoList::getBool(size_t i, bool& v, ErrorInfo& err) const
{
    return !missing(i, err) && m_items[i]->getBool(v, err);
}
bool DtoList::getEnum(size_t i, int& v, ErrorInfo& err) const
{
    return !missing(i, err) && m_items[i]->getEnum(v, err);
}
bool DtoList::getText(size_t i, std::string& v, ErrorInfo& err) const
{
    // The text goes through a fixed buffer and is copied as a C string, so v ends at the first
    // NUL. On failure v keeps its old value.
    char buf[1024];
    if (missing(i, err) || !m_items[i]->getText(buf, sizeof buf, err))
        return false;
    v = buf;
    return true;
}

namespace {
// Reply numbers come from the pool when the list has one: a query then allocates nothing.
std::unique_ptr<NumericDto> number(DtoPool* pool)
{
    if (pool) {
        // The cast below relies on numberFactory() describing a NumericDto and on the pool
        // matching objects by factory.
        std::unique_ptr<DataObject> o = pool->take(numberFactory());
        return std::unique_ptr<NumericDto>(static_cast<NumericDto*>(o.release()));
    }
    return std::make_unique<NumericDto>();
}
} // namespace

bool DtoList::replyInt(int v)
{
    auto n = number(m_pool);
    n->set(v, FMT_INT);
    return append(std::move(n));
}
bool DtoList::replyReal(double v)
{
    auto n = number(m_pool);
    n->set(v, FMT_EXP);
    return append(std::move(n));
}
bool DtoList::replyInt64(long long v)
{
    auto n = number(m_pool);
    n->setInt64(v);
    return append(std::move(n));
}
bool DtoList::replyBool(bool v) { return append(std::make_unique<BoolDto>(v)); }
bool DtoList::replyString(std::string_view s) { return append(StringDto::reply(s)); }
bool DtoList::replyEnum(std::shared_ptr<const EnumTable> table, int value)
{
    return append(EnumDto::reply(std::move(table), value));
}
bool DtoList::replyArbAscii(std::string_view s) { return append(std::make_unique<ArbAsciiDto>(s)); }

} // namespace kestrel
