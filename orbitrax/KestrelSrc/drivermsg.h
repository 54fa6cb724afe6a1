#pragma once
// Tokens that a Driver hands to the command processor.
#include <cstdint>

namespace kestrel {

enum TokenKind : uint8_t {
    TOK_DATA = 1,            // one data byte, masked to 7 bits
    TOK_EOM = 2,             // the transport's message boundary
    TOK_DEVCLEAR = 3,        // device clear: discard the rest of the message
    TOK_OUTPUT_ON = 4,       // pass output again
    TOK_INTERRUPTED = 5,     // Mepe: query interrupted (-410)
    TOK_UNTERMINATED = 6,    // Mepe: query unterminated (-420)
    TOK_ARB_UNTERMINATED = 7, // -440
    TOK_DEADLOCKED = 8,      // Mepe: query deadlocked (-430)
    TOK_GET = 9,             // group execute trigger (-105)
    TOK_CLOSE = 10,          // the driver is closing
    TOK_CLOSE_ALL = 11,
    TOK_INTERNAL = 12,       // consumed by the driver itself
};

// End flag of a data byte: 2 marks the last byte of a message (GPIB END).
enum : uint8_t { END_NONE = 1, END_SET = 2 };

struct DriverMsg {
    uint8_t kind = TOK_EOM;
    uint8_t end = END_NONE;
    uint8_t byte = 0;
    int value = 0;

    bool isData() const { return kind == TOK_DATA; }
    bool isEvent() const { return kind >= TOK_DEVCLEAR && kind <= TOK_GET; }
    bool isClose() const { return kind == TOK_CLOSE || kind == TOK_CLOSE_ALL; }
    // Device clear, -440 and group execute trigger discard the rest of their message.
    bool discardsMessage() const { return kind == TOK_DEVCLEAR || kind == TOK_ARB_UNTERMINATED || kind == TOK_GET; }
    bool isData(char c) const { return kind == TOK_DATA && byte == static_cast<uint8_t>(c); }
    // IEEE 488.2 7.5: LF, the message boundary, the driver closing, or CR carrying END.
    bool isTerminator() const
    {
        return kind == TOK_EOM || isClose() || (kind == TOK_DATA && (byte == '\n' || (byte == '\r' && end == END_SET)));
    }
    // Data bytes of code 32 or less that do not terminate the message.
    bool isWhite() const { return kind == TOK_DATA && byte <= 32 && !isTerminator(); }
    // Where a unit stops: a terminator, ';', or any token that is not data.
    bool isUnitEnd() const { return kind != TOK_DATA || byte == ';' || isTerminator(); }
};

} // namespace kestrel
