#include "orbitrax/KestrelSrc/dtopool.h"

namespace kestrel {

std::unique_ptr<DataObject> DtoPool::take(const DtoFactory& f)
{
    // Searched from the newest: a unit usually asks again for what it gave back last.
    for (size_t i = m_free.size(); i-- > 0;) {
        if (m_free[i]->fits(f)) {
            std::unique_ptr<DataObject> o = std::move(m_free[i]);
            m_free[i] = std::move(m_free.back());
            m_free.pop_back();
            o->reset();
            o->ownedByList = false;
            o->busy = false;
            return o;
        }
    }
    return makeDto(f);
}

void DtoPool::give(std::unique_ptr<DataObject> o)
{
    if (o && m_free.size() < kMaxIdle)
        m_free.push_back(std::move(o));
}

} // namespace kestrel
