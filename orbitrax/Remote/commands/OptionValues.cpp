#include "orbitrax/Remote/commands/OptionValues.h"

#include "orbitrax/app/CInstrument.h"

namespace orbitrax {

using kestrel::EnumTable;

#define TOKEN_TABLE(name, ...)                                    \
    const TokenTable& name() {                                    \
        static const TokenTable t = EnumTable::make(__VA_ARGS__); \
        return t;                                                 \
    }

TOKEN_TABLE(AsiFormatTokens, {{"BYTE", 11}, {"BURSt", 11}, {"PACKet", 12}})
TOKEN_TABLE(BncLevelTokens, {{"ECL", 6}, {"TTL", 7}})
TOKEN_TABLE(UniversalLevelTokens, {{"ECL", 6}, {"TTL", 7}, {"LVDS", 8}})
TOKEN_TABLE(UniversalFormatTokens, {{"PARallel", 9}, {"SERial", 10}})
TOKEN_TABLE(ClockEdgeTokens, {{"RISE", 1}, {"FALL", 0}})
TOKEN_TABLE(ReceiveTokens, {{"SINGleend", 1}, {"DIFFerential", 0}})
TOKEN_TABLE(DheiInputTokens, {{"EXIN", 1}, {"EXOUt", 0}})
TOKEN_TABLE(Ieee1394ModeTokens, {{"PTOP", 2}, {"PRObe", 1}})
TOKEN_TABLE(Ieee1394InputTokens, {{"ASI", 1}, {"I1394I", 0}})
TOKEN_TABLE(S310mPortTokens, {{"ASI", 0}, {"S310M", 1}})

#undef TOKEN_TABLE

bool RefusedWhileRecording(const CInstrument& inst, kestrel::ErrorInfo& e) {
    if (!inst.IsRecording()) return false;
    e.set(-200, "Recording in progress");
    return true;
}

bool RefusedWith(int rc, kestrel::ErrorInfo& e, const char* text) {
    if (rc >= 0) return false;
    e.set(-200, text);
    return true;
}

}  // namespace orbitrax
