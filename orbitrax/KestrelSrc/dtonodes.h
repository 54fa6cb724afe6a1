#pragma once
// Parameter patterns and their interpreter. A pattern text lists the items of a command's
// parameters: d (one item, from the next factory), Q<n> (a sequence), A<n> (alternatives),
// O (optional) and R (repeated while more parameters follow).
#include "orbitrax/KestrelSrc/basedto.h"

#include <string>
#include <vector>

namespace kestrel {

class DtoList;
class DtoPool;

struct ParamPattern {
    std::string text;
    std::vector<DtoFactory> factories; // one per 'd', in order

    // The text is well formed and names exactly as many items as there are factories.
    bool valid() const;
};

// Parses the parameters of one unit after its header into list. Returns 0, or -1 with err set.
// A null pattern accepts nothing but white space.
int parseParameters(Driver& d, const ParamPattern* pattern, DtoList& list, DtoPool& pool, ErrorInfo& err);

} // namespace kestrel
