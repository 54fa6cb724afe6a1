/*
 * Logs each failed check to stderr and returns the condition to the caller.
 */
#include "orbitrax/KestrelSrc/stubskestrel.h"

#include <cstdio>

namespace kestrel {

bool kestrelCheck(bool cond, const char* what)
{
    if (!cond)
        std::fprintf(stderr, "kestrel: internal check failed: %s\n", what);
    return cond;
}

} // namespace kestrel
