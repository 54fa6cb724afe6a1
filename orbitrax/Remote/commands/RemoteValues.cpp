/*
 * Holds the words of the remote commands together with the integers the handlers work with. One
 * list serves both the parameter pattern and the query reply of a setting. The numbers are a
 * contract: some are cast straight to instrument enumerations, others are compared with literals,
 * as RAM 3 is in the record target.
 */
#include "orbitrax/Remote/commands/RemoteValues.h"

namespace orbitrax {

using kestrel::EnumTable;

// Each list is a function-local static built on the first call, so the patterns at namespace scope
// in the command files find it ready in whatever order the files are initialised. The list is
// variadic because the preprocessor would split the braced pairs at their commas.
#define TOKEN_TABLE(name, ...)                                  \
    const TokenTable& name()                                    \
    {                                                           \
        static const TokenTable t = EnumTable::make(__VA_ARGS__); \
        return t;                                               \
    }

// Values need not be consecutive, as ASI 1000 among the clock sources shows.
TOKEN_TABLE(SystemModeTokens, {{"PLAY", 0}, {"RECord", 1}})
TOKEN_TABLE(TableStandardTokens, {{"MPEG", 0}, {"DVB", 1}, {"ARIB", 2}, {"ATSC", 3}})
TOKEN_TABLE(NumericTokens, {{"DECimal", 0}, {"HEXadecimal", 1}, {"OCTal", 2}})
TOKEN_TABLE(TxTermTokens, {{"LF", 0}, {"CR", 1}, {"CRLF", 2}, {"LFCR", 3}})
TOKEN_TABLE(RxTermTokens, {{"LF", 0}, {"CR", 1}})
TOKEN_TABLE(StreamStandardTokens, {{"MPEG", 0}, {"DVB", 1}, {"ARIB", 2}, {"ATSC", 3}, {"MTMCc", 4}, {"STMCc", 5},
                                   {"NONTs", 6}, {"ISDBT", 7}, {"P_TS", 8}})
TOKEN_TABLE(ClockSourceTokens, {{"INTernal", 0}, {"EXT10M", 1}, {"EXT27M", 2}, {"EXTParallel", 3}, {"EXTSerial", 4},
                                {"EXTIfft", 5}, {"ASI", 1000}})
TOKEN_TABLE(SyncTokens, {{"TSPAcket", 0}, {"SF", 1}, {"NONTs", 2}})
TOKEN_TABLE(SourceTokens, {{"RAM", 3}, {"DISK", 4}})
TOKEN_TABLE(TimePacketTokens, {{"ORIGinal", 0}, {"OS", 1}, {"USER", 2}})
TOKEN_TABLE(NonTsToken, {{"NONTs", 0}})
TOKEN_TABLE(NoneToken, {{"NONE", 0}})
TOKEN_TABLE(StressTokens, {{"SINe", 0}, {"SQUare", 1}, {"TRIangle", 2}, {"PULSe", 3}, {"SAW", 4}, {"RANDom", 5},
                           {"OFFSet", 6}, {"NONE", 100}})
TOKEN_TABLE(StoreModeTokens, {{"NEWfile", 0}, {"OVERwrite", 1}})
TOKEN_TABLE(RecordSourceTokens, {{"SPI", 0},
                                 {"ASI", 1},
                                 {"UNIVersal", 2},
                                 {"BNCserial", 3},
                                 {"DHEI", 4},
                                 {"I1394I", 5},
                                 {"S310M", 7},
                                 {"STANdard", 10000},
                                 {"OPTion", 10001}})
TOKEN_TABLE(ExternalStartTokens, {{"OFF", 0}, {"RISE", 1}, {"FALL", 2}})

#undef TOKEN_TABLE

} // namespace orbitrax
