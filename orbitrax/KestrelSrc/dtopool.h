#pragma once
// Recycles data objects between units, so that parsing a parameter does not allocate.
#include "orbitrax/KestrelSrc/basedto.h"

#include <memory>
#include <vector>

namespace kestrel {

class DtoPool {
public:
    // An object for factory f: a recycled one when there is one, else a new one (null for a
    // factory that makes nothing).
    std::unique_ptr<DataObject> take(const DtoFactory& f);
    void give(std::unique_ptr<DataObject> o);
    size_t idle() const { return m_free.size(); }

private:
    static constexpr size_t kMaxIdle = 512;
    std::vector<std::unique_ptr<DataObject>> m_free;
};

} // namespace kestrel
