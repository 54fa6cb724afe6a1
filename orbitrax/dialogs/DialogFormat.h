#pragma once
// Small helpers the dialogs share: printf-style texts, the numeric fields' reading, hours:minutes:seconds,
// and the free-space text of the record target.

#include <cstdint>
#include <string>
#include <string_view>

#include "orbitrax/app/UserInterface.h"

namespace orbitrax::dialogs {

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A numeric field's text as a 64-bit decimal: an optional sign, then digits up to the first other
// character; empty text (or no digits) reads 0; beyond 64 bits it holds at the limit.
int64_t ReadNumber(std::string_view text);
// The same, but false when the text is not a whole number (empty text is 0 and accepted).
bool ReadWholeNumber(std::string_view text, int64_t& out);

struct Hms {
    int64_t hours = 0;
    int minutes = 0;
    int seconds = 0;
    int64_t Total() const { return hours * 3600 + minutes * 60 + seconds; }
};
Hms SplitSeconds(int64_t seconds);
// "%02d:%02d:%02d"
std::string HmsText(int64_t seconds);

// Bytes as "%.0f PB" ... "%.2f KB", or "%.0f bytes" below 1 KiB (two decimals below 10, one below 100).
std::string SizeText(uint64_t bytes);

// A dialog's OK: true when there is no refusal, else the refusal in an error box (the dialog stays).
bool Passes(UserInterface& ui, const char* refusal);
inline bool Passes(UserInterface& ui, const std::string& refusal) {
    return Passes(ui, refusal.empty() ? nullptr : refusal.c_str());
}

}  // namespace orbitrax::dialogs
