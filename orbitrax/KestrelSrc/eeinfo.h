#pragma once
// Error/event records and the SCPI error table (SCPI 1999 vol. 2, 21.8).
#include <cstddef>
#include <string_view>

namespace kestrel {

enum ErrorKind { EE_NONE = 0, EE_ERROR = 1, EE_EVENT = 2 };

struct ErrorInfo {
    static constexpr size_t kMaxDetail = 99;

    int kind = EE_NONE;
    int code = 0;
    const char* message = nullptr; // constant text, or none
    char detail[kMaxDetail + 1] = {};
    size_t detailLen = 0;

    bool isSet() const { return kind != EE_NONE; }
    void clear()
    {
        kind = EE_NONE;
        code = 0;
        message = nullptr;
        detailLen = 0;
        detail[0] = '\0';
    }
    void set(int c, const char* msg)
    {
        kind = EE_ERROR;
        code = c;
        message = msg;
        detailLen = 0;
        detail[0] = '\0';
    }
    // Copies at most 99 characters.
    void setDetail(std::string_view d);
    std::string_view detailText() const { return {detail, detailLen}; }
};

// Text of a code in the table, or "" when the table does not list it.
const char* scpiErrorText(int code);
// Number of rows in the table (for checks of the table itself).
size_t scpiErrorRows();

} // namespace kestrel
