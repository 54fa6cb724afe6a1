#pragma once
// Times as the remote side writes them: "h:m:s" read with "%d:%d:%d", written "%02d:%02d:%02d".
#include <cstdint>
#include <cstdio>
#include <string>

namespace orbitrax {

// False when the text does not give three numbers.
inline bool ParseHms(const std::string& text, int64_t& seconds) {
    int h = 0, m = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return false;
    seconds = int64_t{h} * 3600 + int64_t{m} * 60 + s;
    return true;
}

inline std::string HmsText(int64_t seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace orbitrax
