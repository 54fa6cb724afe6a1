#pragma once
// The base of every parameter and response data object (IEEE 488.2 7.7 program data, 8.7 response
// data). An object parses itself from the token stream, hands its value to a handler and formats
// itself as response data.
#include "orbitrax/KestrelSrc/driver.h"
#include "orbitrax/KestrelSrc/eeinfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrel {

enum class ParseStatus { Ok, Mismatch, Error };

enum DtoType {
    DTO_NRF = 1,
    DTO_NUMERIC = 2,
    DTO_STRING = 3,
    DTO_CHAR = 6,
    DTO_NONDECIMAL = 7,
    DTO_BOOL = 10,
    DTO_ENUM = 12,
    DTO_ARBASCII = 13,
};

class EnumTable;
class DataObject;

// How a parameter pattern makes the object of one item.
struct DtoFactory {
    int type = DTO_NUMERIC;
    size_t maxLen = 255;                     // strings
    std::shared_ptr<const EnumTable> table;  // enumerations
    bool longForm = true;                    // enumerations: how the token is written back
};

DtoFactory numberFactory();
DtoFactory nrfFactory();
DtoFactory boolFactory();
DtoFactory stringFactory(size_t maxLen = 255);
DtoFactory charFactory();
DtoFactory nonDecimalFactory();
DtoFactory enumFactory(std::shared_ptr<const EnumTable> table);
std::unique_ptr<DataObject> makeDto(const DtoFactory& f);

class DataObject {
public:
    virtual ~DataObject() = default;

    virtual int typeCode() const = 0;
    virtual std::string helpName() const = 0;
    // Parses the item; white space before it has been skipped. A Mismatch consumes nothing.
    virtual ParseStatus parse(Driver& d, ErrorInfo& err) = 0;
    // The type's error for input that follows the item.
    virtual void trailingError(ErrorInfo& err) const = 0;
    // After the item: white space, then ',', ';' or the end of the unit.
    ParseStatus checkEnd(Driver& d, ErrorInfo& err) const;
    // Appends the response form; returns 0, or -1 with err set.
    virtual int format(std::string& out, ErrorInfo& err) const = 0;

    // Value access for handlers: true, or false with err set (a value that the type cannot give).
    virtual bool getInt(int32_t& v, ErrorInfo& err) const;
    virtual bool getInt64(int64_t& v, ErrorInfo& err) const;
    virtual bool getReal(double& v, ErrorInfo& err) const;
    virtual bool getEnum(int& v, ErrorInfo& err) const;
    virtual bool getBool(bool& v, ErrorInfo& err) const;
    // The text copied into buf (NUL-terminated, at most size - 1 characters).
    virtual bool getText(char* buf, size_t size, ErrorInfo& err) const;

    // Made by factory f, so that a pool may hand it out again for f.
    virtual bool fits(const DtoFactory& f) const { return f.type == typeCode(); }
    virtual void reset() {}

    bool ownedByList = false;
    bool busy = false;
};

// Skips white-space data bytes.
void skipWhite(Driver& d);
// Rounds half away from zero (0.5 -> 1, -0.5 -> -1).
double roundHalfAway(double v);

} // namespace kestrel
