/*
 * Implements the status commands as thin handlers over the command processor's StatusHandler, and
 * builds the table that binds them to their header definitions. A set handler first checks its
 * parameter and leaves a failure in the ErrorInfo; a query handler writes its answer into the
 * reply list. StatusCommandSet combines the fixed records with its own *OPC record and passes the
 * rows to loadCommandSet().
 */
#include "orbitrax/KestrelSrc/statuscmds.h"

#include "orbitrax/KestrelSrc/cp.h"
#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/parsetree.h"
#include "orbitrax/KestrelSrc/statushand.h"

#include <string>

namespace kestrel {

namespace {

const ParamPattern kOneNumber{"d", {numberFactory()}};

// *ESE and *SRE hold 15 bits; anything else is refused and the register keeps its value.
bool maskParameter(DtoList& params, ErrorInfo& err, int& mask)
{
    int32_t v = 0;
    if (!params.getInt(0, v, err))
        return false;
    // Both ends are included: 0 and 32767 are taken, while -1 and 32768 give error -222.
    if (v < 0 || v > 32767) {
        err.set(-222, nullptr);
        return false;
    }
    mask = v;
    return true;
}

} // namespace

void clsCommand(CommandProcessor& cp, DtoList&, Driver&, const Header&, ErrorInfo&) { cp.status().clearStatus(); }

void eseCommand(CommandProcessor& cp, DtoList& params, Driver&, const Header&, ErrorInfo& err)
{
    int mask = 0;
    if (maskParameter(params, err, mask))
        cp.status().setEnable(REG_ESR, mask);
}

void eseQuery(CommandProcessor& cp, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList& r)
{
    r.replyInt(cp.status().readEnable(REG_ESR));
}

void esrQuery(CommandProcessor& cp, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList& r)
{
    // Reading also clears the register, so a second *ESR? reports only what happened in between.
    r.replyInt(cp.status().readEvent(REG_ESR));
}

void sreCommand(CommandProcessor& cp, DtoList& params, Driver&, const Header&, ErrorInfo& err)
{
    int mask = 0;
    if (maskParameter(params, err, mask))
        cp.status().setEnable(REG_STB, mask);
}

void sreQuery(CommandProcessor& cp, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList& r)
{
    // Bit 6 is missing from the answer even if it was sent, because setEnable() strips it: *SRE
    // 255 reads back as 191.
    r.replyInt(cp.status().readEnable(REG_STB));
}

void stbQuery(CommandProcessor& cp, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList& r)
{
    // Unlike *ESR?, this read changes nothing. Bit 6 carries the summary of the enabled bits.
    r.replyInt(cp.status().readEvent(REG_STB));
}

void opcCommand(CommandProcessor& cp, DtoList&, Driver&, const Header&, ErrorInfo&)
{
    // The bit is set as soon as the handler runs; nothing is waited for here.
    cp.status().setBit(REG_ESR, ESR_OPC);
}

void errorNextQuery(CommandProcessor& cp, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList& r)
{
    // Asking removes the entry from the queue, so repeated queries work through the errors from
    // the oldest on.
    const ErrorInfo e = cp.status().takeOldest();
    if (e.code == 0) {
        r.replyInt(0);
        r.replyString("No error");
        return;
    }
    // The text grows from general to specific: the text for the code, then the message, then the
    // detail, each joined by a comma and left out when absent. An out-of-range *ESE mask sets no
    // message, so that part is skipped.
    std::string text = scpiErrorText(e.code);
    if (e.message) {
        text.push_back(',');
        text += e.message;
    }
    if (e.detailLen) {
        text.push_back(',');
        text += e.detailText();
    }
    r.replyInt(e.code);
    r.replyString(text);
}

void statusPresetCommand(CommandProcessor& cp, DtoList&, Driver&, const Header&, ErrorInfo&)
{
    cp.status().preset();
}

namespace {
const ActionBlock kCls{0x50008, nullptr, nullptr, clsCommand, nullptr};
const ActionBlock kEse{0x3002A, &kOneNumber, nullptr, eseCommand, eseQuery};
const ActionBlock kEsr{0x50020, nullptr, nullptr, nullptr, esrQuery};
const ActionBlock kSre{0x3002A, &kOneNumber, nullptr, sreCommand, sreQuery};
const ActionBlock kStb{0x50020, nullptr, nullptr, nullptr, stbQuery};
const ActionBlock kErr{0x50020, nullptr, nullptr, nullptr, errorNextQuery};
const ActionBlock kPreset{0x50008, nullptr, nullptr, statusPresetCommand, nullptr};
} // namespace

// The *OPC row points at this object's own m_opc, so the set must stay in place as long as a tree
// uses its rows. Without opcQuery, the record has a command form only.
StatusCommandSet::StatusCommandSet(QueryHandler opcQuery)
    : m_opc(opcQuery ? ActionBlock(0x30028, nullptr, nullptr, opcCommand, opcQuery)
                     : ActionBlock(0x50008, nullptr, nullptr, opcCommand, nullptr)),
      m_rows{{{"*CLS", &kCls},
              {"*ESE", &kEse},
              {"*ESR", &kEsr},
              {"*OPC", &m_opc},
              {"*SRE", &kSre},
              {"*STB", &kStb},
              {":SYSTem:ERRor[:NEXT]", &kErr},
              {":STATus:PRESet", &kPreset}}}
{
}

int StatusCommandSet::registerInto(ParseTree& tree, int package, BuildError& be) const
{
    return loadCommandSet(tree, m_rows, package, be);
}

} // namespace kestrel
