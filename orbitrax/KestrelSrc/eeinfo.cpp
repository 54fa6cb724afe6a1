/*
 * Turns an error code into its standard text and fills the bounded detail part of an error record.
 * The texts sit in one constant table that is searched row by row, so no set-up call is needed
 * before the first lookup. A record may carry a code without a message, as the queue's overflow
 * marker does with -350, and its text can then be found here by the code alone.
 */
#include "orbitrax/KestrelSrc/eeinfo.h"

#include <algorithm>

namespace kestrel {

namespace {

// The text points at a string literal, so a caller may keep the pointer for as long as the program
// runs.
struct ErrorRow {
    int code;
    const char* text;
};

// The rows run in descending code order, but the lookup does not depend on it. A code should
// appear once: a second row with the same code would never be reached.
constexpr ErrorRow kErrorTable[] = {
    {0, "No error"},
    {-100, "Command error"},
    {-101, "Invalid character"},
    {-102, "Syntax error"},
    {-103, "Invalid separator"},
    {-104, "Data type error"},
    {-105, "GET not allowed"},
    {-108, "Parameter not allowed"},
    {-109, "Missing parameter"},
    {-110, "Command header error"},
    {-111, "Header separator error"},
    {-112, "Program mnemonic too long"},
    {-113, "Undefined header"},
    {-114, "Header suffix out of range"},
    {-120, "Numeric data error"},
    {-121, "Invalid character in numeric"},
    {-123, "Exponent too large"},
    {-124, "Too many digits"},
    {-128, "Numeric data not allowed"},
    {-130, "Suffix error"},
    {-131, "Invalid suffix"},
    {-134, "Suffix too long"},
    {-138, "Suffix not allowed"},
    {-140, "Character data error"},
    {-141, "Invalid character data"},
    {-144, "Character data too long"},
    {-148, "Character data not allowed"},
    {-150, "String data error"},
    {-151, "Invalid string data"},
    {-158, "String data not allowed"},
    {-160, "Block data error"},
    {-161, "Invalid block data"},
    {-168, "Block data not allowed"},
    {-170, "Command expression error"},
    {-171, "Invalid expression"},
    {-178, "Expression data not allowed"},
    {-180, "Macro error"},
    {-181, "Invalid outside macro definition"},
    {-183, "Invalid inside macro definition"},
    {-184, "Macro parameter error"},
    {-200, "Execution error"},
    {-201, "Invalid while in local"},
    {-202, "Settings lost due to RTL"},
    {-210, "Trigger error"},
    {-211, "Trigger ignored"},
    {-212, "Arm ignored"},
    {-213, "Init ignored"},
    {-214, "Trigger deadlock"},
    {-215, "Arm deadlock"},
    {-220, "Parameter error"},
    {-221, "Settings conflict"},
    {-222, "Data out of range"},
    {-223, "Too much data"},
    {-224, "Illegal parameter value"},
    {-225, "Out of memory"},
    {-226, "Lists not same length"},
    {-230, "Data corrupt or stale"},
    {-231, "Data questionable"},
    {-240, "Hardware error"},
    {-241, "Hardware missing"},
    {-250, "Mass storage error"},
    {-251, "Missing mass storage"},
    {-252, "Missing media"},
    {-253, "Corrupt media"},
    {-254, "Media full"},
    {-255, "Directory full"},
    {-256, "FileName not found"},
    {-257, "FileName error"},
    {-258, "Media protected"},
    {-260, "Execution expression error"},
    {-261, "Math error in expression"},
    {-270, "Execution macro error"},
    {-271, "Macro syntax error"},
    {-272, "Macro execution error"},
    {-273, "Illegal macro label"},
    {-274, "Execution macro parameter error"},
    {-275, "Macro definition too long"},
    {-276, "Macro recursion error"},
    {-277, "Macro redefinition not allowed"},
    {-278, "Macro header not found"},
    {-280, "Program error"},
    {-281, "Cannot create program"},
    {-282, "Illegal program name"},
    {-283, "Illegal variable name"},
    {-284, "Program currently running"},
    {-285, "Program syntax error"},
    {-286, "Program runtime error"},
    {-300, "Device specific error"},
    {-310, "System error"},
    {-311, "Memory error"},
    {-312, "PUD memory lost"},
    {-313, "Calibration memory lost"},
    {-314, "Save recall memory lost"},
    {-315, "Configuration memory lost"},
    {-330, "Self test failed"},
    {-350, "Queue overflow"},
    {-400, "Query error"},
    {-410, "Query INTERRUPTED"},
    {-420, "Query UNTERMINATED"},
    {-430, "Query DEADLOCKED"},
    {-440, "Query UNTERMINATED after indefinite response"},
};

} // namespace

// Leaves kind, code and message alone. Since set() and clear() both empty the detail, call this
// after set(), or the detail is lost.
void ErrorInfo::setDetail(std::string_view d)
{
    // A text of 120 characters is cut to 99; an empty one gives length 0 and so removes an earlier
    // detail.
    detailLen = std::min(d.size(), kMaxDetail);
    std::copy(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(detailLen), detail);
    // The array has one byte more than the limit, so at the full length of 99 the terminator lands
    // in detail[99], its last element.
    detail[detailLen] = '\0';
}

// The first row with the code wins: -113 gives "Undefined header", while -115 has no row and gives
// "". The result is never null.
const char* scpiErrorText(int code)
{
    for (const ErrorRow& r : kErrorTable)
        if (r.code == code)
            return r.text;
    // No row has an empty text, so "" tells a caller that the code is not listed.
    return "";
}

// Taken from the array's own size, so it follows when rows are added or removed; the row for code
// 0 counts too.
size_t scpiErrorRows() { return sizeof kErrorTable / sizeof kErrorTable[0]; }

} // namespace kestrel
