/*
 * Formats and reads the short texts of the dialogs' fields. Numbers typed by the user are parsed
 * by one digit loop that stops at the 64-bit limits instead of wrapping, with a lenient and a
 * strict reader built on it.
 */
#include "orbitrax/dialogs/DialogFormat.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

namespace orbitrax::dialogs {

std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 511 characters and still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

namespace {

// Digits from `i` on; `end` is where they stopped.
int64_t ReadDigits(std::string_view text, size_t i, bool negative, size_t& end) {
    // The negative side reaches one further, to 2^63, so that the smallest int64_t can be read
    // exactly.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned d = unsigned(text[i] - '0');
        // Tests before multiplying, so v * 10 + d cannot pass the limit. Once at the limit v stays
        // there, while the loop still consumes the remaining digits so that `end` is right.
        v = v > (limit - d) / 10 ? limit : v * 10 + d;
    }
    end = i;
    // The smallest value is returned directly because its magnitude does not fit int64_t and could
    // not be negated there.
    if (negative) return v == limit ? std::numeric_limits<int64_t>::min() : -int64_t(v);
    return int64_t(v);
}

}  // namespace

// Trailing text is ignored: "12abc" reads 12, and a lone "-" reads 0.
int64_t ReadNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    size_t end = 0;
    return ReadDigits(text, i, negative, end);
}

bool ReadWholeNumber(std::string_view text, int64_t& out) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    text = text.substr(b, e - b);
    if (text.empty()) {
        out = 0;
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') negative = text[i++] == '-';
    // A lone sign is refused and `out` is left untouched; "12x" is refused too, but `out` then
    // holds 12.
    if (i == text.size()) return false;
    size_t end = 0;
    out = ReadDigits(text, i, negative, end);
    return end == text.size();
}

// 3725 gives 1, 2 and 5. Hours do not wrap at a day, so 90000 gives 25 hours.
Hms SplitSeconds(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return {seconds / 3600, int(seconds / 60 % 60), int(seconds % 60)};
}

std::string HmsText(int64_t seconds) {
    const Hms t = SplitSeconds(seconds);
    return Format("%02lld:%02d:%02d", static_cast<long long>(t.hours), t.minutes, t.seconds);
}

std::string SizeText(uint64_t bytes) {
    static constexpr struct {
        int shift;
        const char* unit;
    } kUnits[] = {{50, "PB"}, {40, "TB"}, {30, "GB"}, {20, "MB"}, {10, "KB"}};
    const double x = double(bytes);
    // Runs from the largest unit down and takes the first that fits; the units are powers of 1024,
    // so 1536 is "1.50 KB". Rounding comes after the choice, so 1048575 bytes read "1024 KB".
    for (const auto& u : kUnits) {
        if (bytes < (uint64_t(1) << u.shift)) continue;
        const double v = x / double(uint64_t(1) << u.shift);
        return Format(v >= 100 ? "%.0f %s" : v >= 10 ? "%.1f %s" : "%.2f %s", v, u.unit);
    }
    return Format("%.0f bytes", x);
}

bool Passes(UserInterface& ui, const char* refusal) {
    if (refusal == nullptr) return true;
    ui.ShowMessage(MessageKind::Error, refusal);
    return false;
}

}  // namespace orbitrax::dialogs
