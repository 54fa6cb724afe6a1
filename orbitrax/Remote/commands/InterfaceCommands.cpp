// The option command sets of the main board's option interfaces (ASI, universal interface, BNC serial,
// DHEI): settings of the instrument. The set forms of one setting under :PLAY and :RECord share its
// value; the :RECord forms marked busy are refused while a recording runs. Every other refusal is -200
// "Invalid argument", and the setting stays as it was.
#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/iab.h"
#include "orbitrax/Remote/commands/OptionCommandSets.h"
#include "orbitrax/Remote/commands/OptionValues.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/app/CInstrument.h"

namespace orbitrax {

using namespace kestrel;

namespace {

CInstrument& Inst(CommandProcessor& cp) {
    return HostOf(cp).instrument;
}

// A setting of the instrument as a token list (or a boolean) sees it.
struct EnumSetting {
    // Held as a function, so a constexpr setting needs no table at compile time. It is called when
    // the parameter pattern is built and again when a query replies.
    const TokenTable& (*tokens)();
    int (*get)(const CInstrument&);
    int (*set)(CInstrument&, int);
    // When true, enumSet asks RefusedWhileRecording before it calls set; enumQuery takes no notice
    // of it.
    bool busy;
};
struct FlagSetting {
    bool (*get)(const CInstrument&);
    int (*set)(CInstrument&, bool);
    bool busy;
};

// The setting is a reference template argument, so every setting gets a plain function of its own
// that an ActionBlock can point to. This works because the settings are constants with static
// storage. The parameter is read first: a bad token is reported as such even while a recording
// runs, and S.set is not reached.
template <const EnumSetting& S>
REMOTE_SET(enumSet) {
    int v = 0;
    if (!p.getEnum(0, v, e) || (S.busy && RefusedWhileRecording(Inst(cp), e))) return;
    RefusedWith(S.set(Inst(cp), v), e);
}
template <const EnumSetting& S>
REMOTE_QUERY(enumQuery) {
    r.replyEnum(S.tokens(), S.get(Inst(cp)));
}
template <const FlagSetting& S>
REMOTE_SET(flagSet) {
    bool on = false;
    if (!p.getBool(0, on, e) || (S.busy && RefusedWhileRecording(Inst(cp), e))) return;
    RefusedWith(S.set(Inst(cp), on), e);
}
template <const FlagSetting& S>
REMOTE_QUERY(flagQuery) {
    r.replyBool(S.get(Inst(cp)));
}

constexpr EnumSetting kAsiFormat{
    AsiFormatTokens, [](const CInstrument& i) { return static_cast<int>(i.Settings().m_asiFormat); },
    [](CInstrument& i, int v) { return i.SetAsiFormat(static_cast<AsiFormat>(v)); }, false};
// Busy is a template parameter so that one setting can have two forms. kLevel<false> and
// kLevel<true> read and write the same m_level and differ in the recording check alone.
template <bool Busy>
constexpr EnumSetting kLevel{
    UniversalLevelTokens, [](const CInstrument& i) { return static_cast<int>(i.Settings().m_level); },
    [](CInstrument& i, int v) { return i.SetLevel(static_cast<SignalLevel>(v)); }, Busy};
// Borrows get and set from kLevel, so a BNC level command changes the same m_level as the
// universal interface's; the token list is what differs.
template <bool Busy>
constexpr EnumSetting kBncLevel{BncLevelTokens, kLevel<Busy>.get, kLevel<Busy>.set, Busy};
template <bool Busy>
constexpr EnumSetting kFormat{
    UniversalFormatTokens, [](const CInstrument& i) { return static_cast<int>(i.Settings().m_format); },
    [](CInstrument& i, int v) { return i.SetFormat(static_cast<DataFormat>(v)); }, Busy};
// A boolean shown as two tokens: the list's value 1 means rising, and any other value sets false.
// kReceive and kDheiInput use the same 1 and 0 scheme, so their token lists must keep these
// numbers.
constexpr EnumSetting kClockEdge{ClockEdgeTokens,
                                 [](const CInstrument& i) { return i.Settings().m_clockRising ? 1 : 0; },
                                 [](CInstrument& i, int v) { return i.SetClockRising(v == 1); }, false};
constexpr EnumSetting kReceive{ReceiveTokens,
                               [](const CInstrument& i) { return i.Settings().m_singleEnded ? 1 : 0; },
                               [](CInstrument& i, int v) { return i.SetSingleEnded(v == 1); }, true};
constexpr EnumSetting kDheiInput{DheiInputTokens,
                                 [](const CInstrument& i) { return i.Settings().m_expansionIn ? 1 : 0; },
                                 [](CInstrument& i, int v) { return i.SetExpansionIn(v == 1); }, true};
constexpr FlagSetting kThroughOut{[](const CInstrument& i) { return i.Settings().m_throughOut; },
                                  [](CInstrument& i, bool on) { return i.SetThroughOut(on); }, false};
constexpr FlagSetting kUsePsync{[](const CInstrument& i) { return i.Settings().m_usePsync; },
                                [](CInstrument& i, bool on) { return i.SetUsePsync(on); }, true};
constexpr FlagSetting kTermination{[](const CInstrument& i) { return i.Settings().m_termination; },
                                   [](CInstrument& i, bool on) { return i.SetTermination(on); }, true};

// :PLAY:UNIVersal:PICLock: the multiplier 1, 2, 4 or 8, stored as the codes 18 to 21.
REMOTE_SET(piClockSet) {
    int32_t v = 0;
    if (!p.getInt(0, v, e)) return;
    // The order matters: entry i belongs to the multiplier 1 << i. A parameter of 4 matches at i =
    // 2 and picks X4.
    const PiClock codes[] = {PiClock::X1, PiClock::X2, PiClock::X4, PiClock::X8};
    for (int i = 0; i < 4; ++i)
        if (v == (1 << i)) {
            RefusedWith(Inst(cp).SetPiClock(codes[i]), e);
            return;
        }
    // Reached by numbers that are none of the four multipliers, such as 0, 3 or -1; the instrument
    // has not been called.
    e.set(-200, "Invalid argument");
}
REMOTE_QUERY(piClockQuery) {
    const int code = static_cast<int>(Inst(cp).Settings().m_piClock);
    // Keeps the shift below between 0 and 3. Code 20 gives 1 << 2, so the reply is 4; a code under
    // 18 would shift by a negative count, which is undefined.
    if (code < 18 || code > 21) {
        e.set(-200, "Internal error");
        return;
    }
    r.replyInt(1 << (code - 18));
}

const ParamPattern kBool{"d", {boolFactory()}};
const ParamPattern kNumber{"d", {numberFactory()}};
// One pattern per setting, built from its token list. The block below stores just the address, so
// it does not matter which of the two is initialised first.
template <const EnumSetting& S>
const ParamPattern kTokens{"d", {enumFactory(S.tokens())}};

// After the leading number come the set form's pattern, the query's pattern, the set handler and
// the query handler. The query pattern is nullptr because these queries take no parameter.
template <const EnumSetting& S>
const ActionBlock kEnumBlock{0x5002A, &kTokens<S>, nullptr, OnMain<enumSet<S>>, OnMainQuery<enumQuery<S>>};
template <const FlagSetting& S>
const ActionBlock kFlagBlock{0x5002A, &kBool, nullptr, OnMain<flagSet<S>>, OnMainQuery<flagQuery<S>>};
const ActionBlock kPiClock{0x5002A, &kNumber, nullptr, OnMain<piClockSet>, OnMainQuery<piClockQuery>};

// Both THROughout rows point to one block, so a value set under :PLAY is what the :RECord query
// returns.
const CommandRow kAsi[] = {
    {":PLAY:ASI:FORMat", &kEnumBlock<kAsiFormat>},
    {":PLAY:ASI:THROughout", &kFlagBlock<kThroughOut>},
    {":RECord:ASI:THROughout", &kFlagBlock<kThroughOut>},
};

// LEVEl and FORMat use the <true> blocks under :RECord and the <false> ones under :PLAY. CLOCk has
// a single block for both, without a recording check.
const CommandRow kUniversal[] = {
    {":PLAY:UNIVersal:LEVEl", &kEnumBlock<kLevel<false>>},
    {":PLAY:UNIVersal:FORMat", &kEnumBlock<kFormat<false>>},
    {":PLAY:UNIVersal:CLOCk", &kEnumBlock<kClockEdge>},
    {":PLAY:UNIVersal:PICLock", &kPiClock},
    {":RECord:UNIVersal:LEVEl", &kEnumBlock<kLevel<true>>},
    {":RECord:UNIVersal:FORMat", &kEnumBlock<kFormat<true>>},
    {":RECord:UNIVersal:CLOCk", &kEnumBlock<kClockEdge>},
    {":RECord:UNIVersal:PSYNc", &kFlagBlock<kUsePsync>},
    {":RECord:UNIVersal:RECEive", &kEnumBlock<kReceive>},
    {":RECord:UNIVersal:TERMination", &kFlagBlock<kTermination>},
};

const CommandRow kBnc[] = {
    {":PLAY:BNCserial:LEVEl", &kEnumBlock<kBncLevel<false>>},
    {":PLAY:BNCserial:CLOCk", &kEnumBlock<kClockEdge>},
    {":RECord:BNCserial:LEVEl", &kEnumBlock<kBncLevel<false>>},
    {":RECord:BNCserial:CLOCk", &kEnumBlock<kClockEdge>},
    {":RECord:BNCserial:PSYNc", &kFlagBlock<kUsePsync>},
};

const CommandRow kDhei[] = {
    {":PLAY:DHEI:THROughout", &kFlagBlock<kThroughOut>},
    {":RECord:DHEI:INPUtport", &kEnumBlock<kDheiInput>},
    {":RECord:DHEI:THROughout", &kFlagBlock<kThroughOut>},
};

}  // namespace

// The span refers to the static table, so it stays valid while the program runs and nothing is
// copied.
std::span<const CommandRow> AsiCommandRows() {
    return kAsi;
}
std::span<const CommandRow> UniversalCommandRows() {
    return kUniversal;
}
std::span<const CommandRow> BncCommandRows() {
    return kBnc;
}
std::span<const CommandRow> DheiCommandRows() {
    return kDhei;
}

}  // namespace orbitrax
