/*
 * Formats byte counts for display, either scaled to a binary unit or in full with digit groups.
 */
#include "orbitrax/app/SizeText.h"

#include <clocale>
#include <cstdio>

std::string SizeText(uint64_t bytes) {
    struct Unit {
        int shift;
        const char* name;
    };
    static constexpr Unit kUnits[] = {{50, "PB"}, {40, "TB"}, {30, "GB"}, {20, "MB"}, {10, "KB"}};
    const double x = static_cast<double>(bytes);
    char text[64];
    for (const auto& u : kUnits) {
        const double scale = static_cast<double>(uint64_t(1) << u.shift);
        // Units run from largest to smallest, so the first that fits wins: 15360 skips down to KB,
        // gives 15 and prints "15.0 KB".
        if (x < scale) continue;
        const double v = x / scale;
        const char* format = v >= 100 ? "%.0f %s" : v >= 10 ? "%.1f %s" : "%.2f %s";
        std::snprintf(text, sizeof text, format, v, u.name);
        return text;
    }
    std::snprintf(text, sizeof text, "%.0f bytes", x);
    return text;
}

std::string GroupedNumber(uint64_t value) {
    const lconv* lc = std::localeconv();
    std::string separator = lc && lc->thousands_sep && *lc->thousands_sep ? lc->thousands_sep : ",";
    const std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: in "1536" before the 5.
        // The test on i keeps "536" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}
