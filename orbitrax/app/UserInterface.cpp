/*
 * Builds file messages: Not found and a.ts give Not found : "a.ts".
 */
#include "orbitrax/app/UserInterface.h"

std::string FileMessage(std::string_view text, std::string_view path) {
    std::string s(text);
    s += " : \"";
    s += path;
    s += '"';
    return s;
}
