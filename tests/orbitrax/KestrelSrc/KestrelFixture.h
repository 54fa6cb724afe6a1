/*
 * Ties command headers to handlers in three layers: a parameter pattern names the factories that
 * parse the arguments, an action block joins patterns with handlers, and a row maps a header to
 * its block. A session loads the rows into its own parse tree, feeds it messages and hands back
 * the responses, while errors wait in the status handler until they are drained. The handlers keep
 * their values in one program-wide settings object, so sessions alive at the same time share it,
 * and building a new session resets it for both.
 */
#pragma once
// A small instrument-like command table and a session that drives the command processor through
// the in-memory driver, as the socket transport does. Shared by the tests, the fuzz target and the
// benchmark.
#include "orbitrax/KestrelSrc/cp.h"
#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/enumdto.h"
#include "orbitrax/KestrelSrc/memdriver.h"
#include "orbitrax/KestrelSrc/numericdto.h"
#include "orbitrax/KestrelSrc/parsetree.h"
#include "orbitrax/KestrelSrc/statuscmds.h"
#include "orbitrax/KestrelSrc/statushand.h"
#include "orbitrax/KestrelSrc/stringdto.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::fixture {

// Settings that the test commands read and write.
struct Settings {
    bool keyLock = false;
    int mode = 0;
    int standard = 2;
    int viewFormat = 0;
    std::string file = "a.trp";
    int packet = 188;
    long long ratioN = 1, ratioD = 1;
    double rate = 19.392658;
    int source = 0;
    bool loop = true;
    std::string logFile = "e:\\Orbitrax.log";
    int port = 49152;
    int lastInt = 0;
    int opcRuns = 0;
};

// A static in an inline function is one object for the whole program, so handlers and tests in
// different translation units see the same values.
inline Settings& settings()
{
    static Settings s;
    return s;
}

inline const auto& modeTable()
{
    // Static, because the command rows built from this table last until the program ends. In the
    // SCPI manner, upper-case letters give the short form: REC or RECORD.
    static auto t = EnumTable::make({{"PLAY", 0}, {"RECord", 1}});
    return t;
}
inline const auto& standardTable()
{
    static auto t = EnumTable::make({{"MPEG", 0}, {"DVB", 1}, {"ARIB", 2}, {"ATSC", 3}});
    return t;
}
inline const auto& formatTable()
{
    static auto t = EnumTable::make({{"DECimal", 0}, {"HEXadecimal", 1}, {"OCTal", 2}});
    return t;
}
inline const auto& sourceTable()
{
    // Values need not follow the order of the names: ASI is -1 and SLOT4 is 7, so a stored source
    // cannot serve as an index.
    static auto t = EnumTable::make({{"INTernal", 0}, {"EXTernal", 1}, {"ASI", -1}, {"SLOT4", 7}});
    return t;
}
inline const auto& noneTable()
{
    static auto t = EnumTable::names({"NONE"});
    return t;
}

// Signatures of the handlers that an action block points to. p holds the parsed parameters, e
// takes the error, and r, in a query, collects the reply items.
#define KESTREL_SET(name) inline void name(CommandProcessor&, DtoList& p, Driver&, const Header&, ErrorInfo& e)
#define KESTREL_QUERY(name) \
    inline void name(CommandProcessor&, DtoList& p, Driver&, const Header& h, ErrorInfo& e, DtoList& r)

KESTREL_QUERY(idnQuery)
{
    (void)p, (void)h, (void)e;
    r.replyArbAscii("VELMORA, ZR5000, V4.11, H01, C02");
}
KESTREL_QUERY(optQuery)
{
    (void)p, (void)h, (void)e;
    r.replyInt(0);
}
// Not in the command rows: Session passes it to StatusCommandSet. The counter shows a test how
// often it really ran.
KESTREL_QUERY(opcQuery)
{
    (void)p, (void)h, (void)e;
    ++settings().opcRuns;
    r.replyBool(true);
}
// Replaces the whole object, so opcRuns and lastInt go back to zero as well. The error queue
// belongs to Session and is not touched.
KESTREL_SET(rstCommand)
{
    (void)p, (void)e;
    settings() = Settings{};
}
// The one-line setters hand the setting itself to the getter, which fills it from parameter 0 and
// reports trouble through e.
KESTREL_SET(klockSet) { p.getBool(0, settings().keyLock, e); }
KESTREL_QUERY(klockQuery)
{
    (void)p, (void)h, (void)e;
    r.replyBool(settings().keyLock);
}
KESTREL_SET(modeSet) { p.getEnum(0, settings().mode, e); }
KESTREL_QUERY(modeQuery)
{
    (void)p, (void)h, (void)e;
    r.replyEnum(modeTable(), settings().mode);
}
KESTREL_SET(standardSet) { p.getEnum(0, settings().standard, e); }
KESTREL_QUERY(standardQuery)
{
    (void)p, (void)h, (void)e;
    r.replyEnum(standardTable(), settings().standard);
}
KESTREL_SET(formatSet) { p.getEnum(0, settings().viewFormat, e); }
KESTREL_QUERY(formatQuery)
{
    (void)p, (void)h, (void)e;
    r.replyEnum(formatTable(), settings().viewFormat);
}
KESTREL_SET(fileSet) { p.getText(0, settings().file, e); }
KESTREL_QUERY(fileQuery)
{
    (void)p, (void)h, (void)e;
    r.replyString(settings().file);
}
KESTREL_SET(packetSet) { p.getInt(0, settings().packet, e); }
KESTREL_QUERY(packetQuery)
{
    (void)p, (void)h, (void)e;
    r.replyInt(settings().packet);
}
// All or nothing: both numbers are read into locals and checked before either setting changes, so
// "5,0" gives -200 and leaves the old ratio whole. Two headers use this handler and so share one
// ratio.
KESTREL_SET(ratioSet)
{
    int32_t n = 0, d = 0;
    if (!p.getInt(0, n, e) || !p.getInt(1, d, e))
        return;
    if (n < 1 || d < 1) {
        e.set(-200, "Invalid argument");
        return;
    }
    settings().ratioN = n;
    settings().ratioD = d;
}
KESTREL_QUERY(ratioQuery)
{
    (void)p, (void)h, (void)e;
    r.replyInt64(settings().ratioN);
    r.replyInt64(settings().ratioD);
}
KESTREL_SET(rateSet)
{
    double v = 0;
    if (!p.getReal(0, v, e))
        return;
    // Both limits are allowed: 0.001 and 250 pass, while 250.5 is refused and the old rate stays.
    if (v < 0.001 || v > 250) {
        e.set(-200, "out of range");
        return;
    }
    settings().rate = v;
}
KESTREL_QUERY(rateQuery)
{
    (void)p, (void)h, (void)e;
    r.replyReal(settings().rate);
}
KESTREL_SET(sourceSet) { p.getEnum(0, settings().source, e); }
KESTREL_QUERY(sourceQuery)
{
    (void)p, (void)h, (void)e;
    r.replyEnum(sourceTable(), settings().source);
}
KESTREL_SET(loopSet) { p.getBool(0, settings().loop, e); }
KESTREL_QUERY(loopQuery)
{
    (void)p, (void)h, (void)e;
    r.replyBool(settings().loop);
}
KESTREL_SET(startSet)
{
    (void)p;
    // Fails on every call, which gives tests an execution error that depends on no parameter or
    // setting.
    e.set(-200, "Data file not selected");
}
KESTREL_SET(logSet) { p.getText(0, settings().logFile, e); }
KESTREL_QUERY(logQuery)
{
    (void)p, (void)h, (void)e;
    r.replyString(settings().logFile);
}
KESTREL_SET(portSet) { p.getInt(0, settings().port, e); }
KESTREL_QUERY(portQuery)
{
    (void)p, (void)h, (void)e;
    r.replyInt(settings().port);
}
// Echoes of each data type, for tests of the parameter grammar.
KESTREL_QUERY(echoQuery)
{
    (void)h, (void)e;
    for (size_t i = 0; i < p.size(); ++i) {
        const DataObject* o = p.at(i);
        std::string s;
        // A separate error object keeps a failed format() out of e; the reply shows ? instead.
        ErrorInfo fe;
        if (o->typeCode() == DTO_NUMERIC) {
            const auto* n = static_cast<const NumericDto*>(o);
            char buf[64];
            // Shows how the number was classified beside its value: kind 1 and 19.392658 give
            // K1:1.93926580E+01.
            std::snprintf(buf, sizeof buf, "K%d:%.8E", n->kind(), n->value());
            s = buf;
        } else if (o->typeCode() == DTO_STRING) {
            s = static_cast<const StringDto*>(o)->text();
        } else if (o->format(s, fe) != 0) {
            s = "?";
        }
        r.replyArbAscii(s); // several are joined by the -440 rule only across units
    }
}
// Joins every parameter's response form with ','.
KESTREL_QUERY(listQuery)
{
    (void)h;
    std::string s;
    // Stops at the first parameter that cannot be formatted and then sends no reply, since e was
    // passed to format() to carry the error.
    for (size_t i = 0; i < p.size(); ++i) {
        if (i)
            s.push_back(',');
        if (p.at(i)->typeCode() == DTO_ENUM && p.at(i)->helpName().find("NONE") != std::string::npos)
            s += "NONE";
        else if (p.at(i)->format(s, e) != 0)
            return;
    }
    r.replyString(s);
}
KESTREL_SET(intSet) { p.getInt(0, settings().lastInt, e); }
KESTREL_QUERY(intQuery)
{
    (void)h;
    // The reply is the query's own parameter, not lastInt; when getInt() fails, there is no reply.
    int32_t v = 0;
    if (p.getInt(0, v, e))
        r.replyInt(v);
}

#undef KESTREL_SET
#undef KESTREL_QUERY

// Pairs a pattern text with its factories, one for each d, in the order of the letters. The digit
// after Q or A counts the parts that follow.
inline ParamPattern pattern(const char* text, std::vector<DtoFactory> f) { return ParamPattern{text, std::move(f)}; }

// The table; its records live as long as the program.
inline const std::vector<CommandRow>& instrumentRows()
{
    // The action blocks below keep pointers to these patterns, so the patterns must be static too
    // and stand before the blocks.
    static const ParamPattern number = pattern("d", {numberFactory()});
    static const ParamPattern boolean = pattern("d", {boolFactory()});
    static const ParamPattern string = pattern("d", {stringFactory()});
    static const ParamPattern strings = pattern("Rd", {stringFactory()});
    static const ParamPattern two = pattern("Q2dd", {numberFactory(), numberFactory()});
    static const ParamPattern mode = pattern("d", {enumFactory(modeTable())});
    static const ParamPattern standard = pattern("d", {enumFactory(standardTable())});
    static const ParamPattern format = pattern("d", {enumFactory(formatTable())});
    static const ParamPattern source = pattern("d", {enumFactory(sourceTable())});
    static const ParamPattern nrf = pattern("d", {nrfFactory()});
    static const ParamPattern str = pattern("d", {stringFactory(8)});
    static const ParamPattern chr = pattern("d", {charFactory()});
    static const ParamPattern ndec = pattern("d", {nonDecimalFactory()});
    static const ParamPattern opt = pattern("Q2dOd", {numberFactory(), numberFactory()});
    static const ParamPattern alt = pattern("A2dd", {enumFactory(noneTable()), numberFactory()});
    // Read from the outside in: a number, optionally two more, then optionally one more, then
    // optionally a last. So 1, 3, 4 or 5 numbers fit, and 2 do not.
    static const ParamPattern nested =
        pattern("Q2dOQ3ddOQ2dOd", {numberFactory(), numberFactory(), numberFactory(), numberFactory(),
                                  numberFactory()});
    static const ParamPattern rpairs = pattern("RQ2dd", {numberFactory(), stringFactory()});

    // After the leading number come the command's pattern, the query's pattern, the command
    // handler and the query handler. nullptr stands where a form takes no parameters or has no
    // handler, as with the query of *RST.
    static const ActionBlock idn{0x50020, nullptr, nullptr, nullptr, idnQuery};
    static const ActionBlock opt_{0x50020, nullptr, nullptr, nullptr, optQuery};
    static const ActionBlock rst{0x50008, nullptr, nullptr, rstCommand, nullptr};
    static const ActionBlock lrn{0x50020, nullptr, nullptr, nullptr, learnQuery};
    static const ActionBlock klock{0x5002A, &boolean, nullptr, klockSet, klockQuery};
    static const ActionBlock modeB{0x5002A, &mode, nullptr, modeSet, modeQuery};
    static const ActionBlock stanB{0x5002A, &standard, nullptr, standardSet, standardQuery};
    static const ActionBlock formB{0x5002A, &format, nullptr, formatSet, formatQuery};
    static const ActionBlock fileB{0x5002A, &string, nullptr, fileSet, fileQuery};
    static const ActionBlock packB{0x5002A, &number, nullptr, packetSet, packetQuery};
    static const ActionBlock defRatio{0x5002A, &two, nullptr, ratioSet, ratioQuery};
    static const ActionBlock rateB{0x3002A, &number, nullptr, rateSet, rateQuery};
    static const ActionBlock ratioB{0x5002A, &two, nullptr, ratioSet, ratioQuery};
    static const ActionBlock sourceB{0x5002A, &source, nullptr, sourceSet, sourceQuery};
    static const ActionBlock loopB{0x5002A, &boolean, nullptr, loopSet, loopQuery};
    static const ActionBlock startB{0x50008, nullptr, nullptr, startSet, nullptr};
    static const ActionBlock logB{0x5002A, &strings, nullptr, logSet, logQuery};
    static const ActionBlock portB{0x3002A, &number, nullptr, portSet, portQuery};
    // The pattern sits in the query slot, since these headers take parameters in their query form
    // only.
    static const ActionBlock echoNum{0x50024, nullptr, &number, nullptr, echoQuery};
    static const ActionBlock echoNrf{0x50024, nullptr, &nrf, nullptr, echoQuery};
    static const ActionBlock echoBool{0x50024, nullptr, &boolean, nullptr, echoQuery};
    static const ActionBlock echoStr{0x50024, nullptr, &str, nullptr, echoQuery};
    static const ActionBlock echoChr{0x50024, nullptr, &chr, nullptr, echoQuery};
    static const ActionBlock echoNdec{0x50024, nullptr, &ndec, nullptr, echoQuery};
    static const ActionBlock echoEnum{0x50024, nullptr, &source, nullptr, echoQuery};
    static const ActionBlock optB{0x50024, nullptr, &opt, nullptr, listQuery};
    static const ActionBlock altB{0x50024, nullptr, &alt, nullptr, listQuery};
    static const ActionBlock nestB{0x50024, nullptr, &nested, nullptr, listQuery};
    static const ActionBlock pairB{0x50024, nullptr, &rpairs, nullptr, listQuery};
    static const ActionBlock intB{0x3002E, &number, &number, intSet, intQuery};
    // Uses the handlers of :PLAY:LOAD:FILE, so it writes the same file setting.
    static const ActionBlock strB{0x5002A, &string, nullptr, fileSet, fileQuery};

    // A part in brackets may be left out: :SYSTem:KLOCk and :SYSTem:KLOCk:STATe reach the same
    // block. Rows hold only the address of a block.
    static const std::vector<CommandRow> rows = {
        {"*IDN", &idn},
        {"*OPT", &opt_},
        {"*RST", &rst},
        {"*LRN", &lrn},
        {":SYSTem:KLOCk[:STATe]", &klock},
        {":SYSTem:MODE", &modeB},
        {":SYSTem:STANdard", &stanB},
        {":SYSTem:COMMunicate:SOCKet:PORT", &portB},
        {":DISPlay:VIEW:FORMat", &formB},
        {":PLAY:LOAD:FILE", &fileB},
        {":PLAY:PACKet", &packB},
        {":PLAY:CLOCk:DEFault:RATE:RATIo", &defRatio},
        {":PLAY:CLOCk:RATE", &rateB},
        {":PLAY:CLOCk:RATE:RATIo", &ratioB},
        {":PLAY:CLOCk:SOURce", &sourceB},
        {":PLAY:LOOP", &loopB},
        {":PLAY:STARt", &startB},
        {":LOOPrecord:LOG:FILE", &logB},
        {":TEST:NUMBer", &echoNum},
        {":TEST:NRF", &echoNrf},
        {":TEST:BOOLean", &echoBool},
        {":TEST:STRing", &echoStr},
        {":TEST:CHARacter", &echoChr},
        {":TEST:NDECimal", &echoNdec},
        {":TEST:ENUMeration", &echoEnum},
        {":TEST:OPTional", &optB},
        {":TEST:ALTernative", &altB},
        {":TEST:NESTed", &nestB},
        {":TEST:PAIRs", &pairB},
        {":TEST:INTeger", &intB},
        {":TEST:SLOT4:TEXT", &strB},
    };
    return rows;
}

// One run of the remote subsystem over the in-memory driver.
struct Session {
    ParseTree tree;
    StatusHandler status;
    MemDriver driver;
    StatusCommandSet statusSet{opcQuery};
    // Members are built in the order of declaration; cp is built from tree, status and driver and
    // so has to follow them.
    CommandProcessor cp{tree, status, driver};
    BuildError buildError;

    Session()
    {
        // settings() outlives a Session, so without this a test would start with values left by
        // the one before.
        settings() = Settings{};
        status.attach(&driver);
        statusSet.registerInto(tree, 1, buildError);
        loadCommandSet(tree, instrumentRows(), 1, buildError);
    }

    // Feeds each text as one message and runs until the input is used up; returns the responses.
    std::vector<std::string> send(std::initializer_list<std::string_view> messages)
    {
        // Drops the answers of earlier calls. Errors are not cleared here; they queue up until
        // errors() or codes() takes them.
        driver.responses.clear();
        for (std::string_view m : messages)
            driver.feedMessage(m);
        cp.run();
        return driver.responses;
    }
    // The braces choose the list overload; without them this would call itself.
    std::vector<std::string> send(std::string_view message) { return send({message}); }
    // Queues one message with a driver event (token kind 3 to 9) between two parts of its bytes.
    void feedAroundEvent(std::string_view before, uint8_t event, std::string_view after)
    {
        // The message is not ended before the event, so the event falls inside it. Nothing runs
        // yet: the caller starts cp.
        driver.feed(before);
        driver.feedToken(event);
        driver.feed(after);
        driver.endMessage();
    }

    // Drains the error queue as (code, the :SYSTem:ERRor? string) pairs.
    std::vector<std::pair<int, std::string>> errors()
    {
        std::vector<std::pair<int, std::string>> out;
        while (status.queueCount()) {
            const ErrorInfo e = status.takeOldest();
            std::string s = scpiErrorText(e.code);
            // A null message adds no comma. A refused ratio reads as the table text for -200, then
            // ",Invalid argument".
            if (e.message)
                s += std::string(",") + e.message;
            out.emplace_back(e.code, s);
        }
        return out;
    }
    // Codes only.
    std::vector<int> codes()
    {
        // Empties the queue as well, so calling errors() afterwards finds nothing.
        std::vector<int> c;
        for (auto& [code, text] : errors())
            c.push_back(code);
        return c;
    }
};

} // namespace kestrel::fixture
