/*
 * Turns parameter descriptions into data objects and supplies the behaviour those objects share.
 * The factory functions merely fill in a DtoFactory; makeDto builds the concrete object it
 * describes, which then parses itself from the driver's token stream. checkEnd covers what may
 * follow a parsed item, and the getters here are the fallback for types that do not override them.
 */
#include "orbitrax/KestrelSrc/basedto.h"

#include "orbitrax/KestrelSrc/arbasciidto.h"
#include "orbitrax/KestrelSrc/booldto.h"
#include "orbitrax/KestrelSrc/chardto.h"
#include "orbitrax/KestrelSrc/enumdto.h"
#include "orbitrax/KestrelSrc/nondecimaldto.h"
#include "orbitrax/KestrelSrc/numericdto.h"
#include "orbitrax/KestrelSrc/stringdto.h"

#include <cmath>
#include <cstring>

namespace kestrel {

DtoFactory numberFactory() { return DtoFactory{DTO_NUMERIC, 0, nullptr, true}; }
DtoFactory nrfFactory() { return DtoFactory{DTO_NRF, 0, nullptr, true}; }
DtoFactory boolFactory() { return DtoFactory{DTO_BOOL, 0, nullptr, true}; }
DtoFactory stringFactory(size_t maxLen) { return DtoFactory{DTO_STRING, maxLen, nullptr, true}; }
DtoFactory charFactory() { return DtoFactory{DTO_CHAR, 0, nullptr, true}; }
DtoFactory nonDecimalFactory() { return DtoFactory{DTO_NONDECIMAL, 0, nullptr, true}; }
DtoFactory enumFactory(std::shared_ptr<const EnumTable> table)
{
    return DtoFactory{DTO_ENUM, 0, std::move(table), true};
}

std::unique_ptr<DataObject> makeDto(const DtoFactory& f)
{
    switch (f.type) {
    case DTO_NRF: return std::make_unique<NrfDto>();
    case DTO_NUMERIC: return std::make_unique<NumericDto>();
    case DTO_STRING: return std::make_unique<StringDto>(f.maxLen);
    case DTO_CHAR: return std::make_unique<CharDto>();
    case DTO_NONDECIMAL: return std::make_unique<NonDecimalDto>();
    case DTO_BOOL: return std::make_unique<BoolDto>();
    case DTO_ENUM:
        // An enumeration needs its table, so a factory without one yields null, just as an unknown
        // type does; callers must allow for a null result.
        if (f.table)
            return std::make_unique<EnumDto>(f.table, f.longForm);
        return nullptr;
    default: return nullptr; // arbitrary ASCII is response-only
    }
}

// The ending token is only peeked at, so a comma or unit end stays in the stream for the caller.
// Anything else gets the error chosen by the concrete type.
ParseStatus DataObject::checkEnd(Driver& d, ErrorInfo& err) const
{
    skipWhite(d);
    const DriverMsg t = d.peek();
    if (t.isUnitEnd() || t.isData(','))
        return ParseStatus::Ok;
    trailingError(err);
    return ParseStatus::Error;
}

namespace {
// Returns false so that a getter can set the error and refuse in one statement; the getter's
// output argument stays untouched.
bool wrongType(ErrorInfo& err)
{
    err.set(-104, "Data type not allowed here");
    return false;
}
} // namespace

bool DataObject::getInt(int32_t&, ErrorInfo& err) const { return wrongType(err); }
bool DataObject::getInt64(int64_t&, ErrorInfo& err) const { return wrongType(err); }
bool DataObject::getReal(double&, ErrorInfo& err) const { return wrongType(err); }
bool DataObject::getEnum(int&, ErrorInfo& err) const { return wrongType(err); }
bool DataObject::getBool(bool&, ErrorInfo& err) const { return wrongType(err); }
bool DataObject::getText(char*, size_t, ErrorInfo& err) const { return wrongType(err); }

void skipWhite(Driver& d)
{
    for (;;) {
        const DriverMsg t = d.read();
        // The first token that is not white space goes back to the driver, so the caller's next
        // read or peek sees it.
        if (!t.isWhite()) {
            d.unread(t);
            return;
        }
    }
}

double roundHalfAway(double v) { return std::round(v); }

} // namespace kestrel
