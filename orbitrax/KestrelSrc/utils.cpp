/*
 * Compares ignoring the case of the text only; a lower-case letter in the reference never matches.
 */
#include "orbitrax/KestrelSrc/utils.h"

namespace kestrel {

bool equalsUpper(std::string_view text, std::string_view upperRef)
{
    if (text.size() != upperRef.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (toUpper(text[i]) != upperRef[i])
            return false;
    return true;
}

} // namespace kestrel
