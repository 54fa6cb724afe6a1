#pragma once
// The status common commands as a registrable table: *CLS, *ESE, *ESR?, *SRE, *STB?, *OPC,
// :SYSTem:ERRor[:NEXT]?, :STATus:PRESet (IEEE 488.2 10; SCPI 1999 vol. 2, 20 and 21.8).
#include "orbitrax/KestrelSrc/iab.h"
#include "orbitrax/KestrelSrc/package.h"

#include <array>
#include <span>

namespace kestrel {

class ParseTree;

// The rows and the records they point at; it must outlive the tree it is registered into.
// opcQuery, when given, becomes the query form of *OPC (the instrument decides what "complete"
// means).
class StatusCommandSet {
public:
    explicit StatusCommandSet(QueryHandler opcQuery = nullptr);
    std::span<const CommandRow> rows() const { return m_rows; }
    // Registers the rows in order; returns 0 or the build-error type.
    int registerInto(ParseTree& tree, int package, BuildError& be) const;

private:
    ActionBlock m_opc;
    std::array<CommandRow, 8> m_rows;
};

// The handlers, for tables that assemble their own rows.
void clsCommand(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&);
void eseCommand(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&);
void eseQuery(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList&);
void esrQuery(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList&);
void sreCommand(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&);
void sreQuery(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList&);
void stbQuery(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList&);
void opcCommand(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&);
void errorNextQuery(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList&);
void statusPresetCommand(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&);

} // namespace kestrel
