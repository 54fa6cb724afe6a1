/*
 * Runs program messages from the driver's token stream, one message at a time. Each unit has its
 * header parsed and looked up in the command tree, its parameters read, and its handler called;
 * query answers are written out at once, while deferred actions collect until a query, a command
 * that asks for it, or the message end runs them. Many of the methods return a bool meaning that
 * the rest of the message must be dropped. learn walks the same tree, calling the query handlers
 * to write the settings as one program message.
 */
#include "orbitrax/KestrelSrc/cp.h"

#include "orbitrax/KestrelSrc/canonicalhead.h"
#include "orbitrax/KestrelSrc/driver.h"
#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/parsetree.h"
#include "orbitrax/KestrelSrc/statushand.h"
#include "orbitrax/KestrelSrc/stubskestrel.h"

#include <algorithm>

namespace kestrel {

CommandProcessor::CommandProcessor(const ParseTree& tree, StatusHandler& status, Driver& driver)
    : m_tree(tree), m_status(status), m_driver(driver), m_params(&m_pool), m_response(&m_pool)
{
    m_parent = m_tree.root();
}

// Processes messages until one ends with a terminator that reports a close; m_closed then holds
// true.
void CommandProcessor::run()
{
    m_closed = false;
    while (processMessage()) {
    }
}

// Handles one message up to its terminator and returns false when that terminator closed the
// input. Header position, coupling list and output state start afresh here, so nothing of them
// carries over from the previous message.
bool CommandProcessor::processMessage()
{
    Driver& d = m_driver;
    d.clearHistory();
    d.newMessage();
    m_parent = m_tree.root();
    m_relative = false;
    m_coupling.clear();
    m_out.startMessage();
    bool closed = false;
    for (;;) {
        const DriverMsg t = d.read();
        // Events met while reading are handled before the token that followed them.
        if (d.eventPending()) {
            // The token goes back first, so that it is read again once the events ahead of it have
            // been dealt with.
            d.unread(t);
            if (handleEvents()) {
                closed = skipRest();
                break;
            }
            continue;
        }
        if (t.isWhite())
            continue;
        if (t.isTerminator()) {
            closed = t.isClose();
            break;
        }
        if (t.isData(';')) {
            // Stays set for the rest of the message, so units after the first ';' may continue
            // from m_parent instead of the root.
            m_relative = true;
            continue;
        }
        // This token is the first of a unit, and parseHeader has to see it.
        d.unread(t);
        if (runUnit()) {
            closed = skipRest();
            break;
        }
    }
    // Events that came with the terminator, or while the rest of the message was skipped, belong to
    // this message. Its terminator is read already: whatever they discard has gone.
    if (d.eventPending())
        handleEvents();
    // The end of the message is reported before the remaining deferred actions run, and the
    // response is closed after them.
    d.reportEomParsed();
    runDeferred();
    if (m_out.started())
        d.endResponse();
    m_params.clear();
    m_response.clear();
    m_closed = closed;
    return !closed;
}

// Drains all pending events, even after one has asked for a discard, and returns true if the rest
// of the message must go.
bool CommandProcessor::handleEvents()
{
    bool discard = false;
    while (const int k = m_driver.takeEvent()) {
        ErrorInfo e;
        switch (k) {
        case TOK_INTERRUPTED:
        case TOK_UNTERMINATED:
        case TOK_DEADLOCKED:
            // The transport already dropped the response; parsing goes on.
            e.set(k == TOK_INTERRUPTED ? -410 : k == TOK_UNTERMINATED ? -420 : -430, nullptr);
            e.kind = EE_EVENT;
            recordError(e);
            m_out.clearStarted();
            m_driver.enableOutput();
            break;
        case TOK_OUTPUT_ON: m_driver.enableOutput(); break;
        case TOK_DEVCLEAR: discard = true; break;
        case TOK_ARB_UNTERMINATED:
            e.set(-440, nullptr);
            recordError(e);
            discard = true;
            break;
        case TOK_GET:
            e.set(-105, "Illegal Group Execute Trigger");
            recordError(e);
            discard = true;
            break;
        default: break;
        }
    }
    return discard;
}

bool CommandProcessor::skipRest()
{
    for (;;) {
        const DriverMsg t = m_driver.read();
        if (t.isTerminator())
            return t.isClose();
    }
}

// Completes the record, taking the input history as detail if none was given, and reports it. The
// result tells whether to drop the rest of the message: -113 returns true, whereas -222 lies in
// the -200 to -399 range and lets the following units run.
bool CommandProcessor::recordError(ErrorInfo& e)
{
    if (e.kind == EE_NONE)
        e.kind = EE_ERROR;
    if (e.detailLen == 0)
        e.setDetail(m_driver.copyHistory(ErrorInfo::kMaxDetail));
    m_status.report(e);
    if (e.code <= -200 && e.code >= -399) {
        m_parent = m_tree.root(); // a relative header after it starts from the root
        return false;
    }
    return true;
}

// A unit that cannot run. When a trigger or device clear cut it, what was parsed is incomplete: the
// event's own error stands for it and the rest of the message goes.
bool CommandProcessor::refuseUnit()
{
    if (m_driver.cutPending())
        return true;
    return recordError(m_err);
}

// Runs one unit and returns true if the rest of the message must be dropped. The error and both
// object lists are cleared first, since they are shared by all units.
bool CommandProcessor::runUnit()
{
    m_err.clear();
    m_params.clear();
    m_response.clear();
    if (parseHeader(m_driver, m_header, m_err) != 0)
        return refuseUnit();
    // Common and absolute headers start at the root; a relative one after ';' under the parent of
    // the previous header's node (SCPI 1999 vol. 1, 6.2.4).
    const TreeNode* start = (m_header.common || m_header.absolute || !m_relative) ? m_tree.root() : m_parent;
    const TreeNode* written = m_tree.walk(m_header, start, false);
    if (!written) {
        m_err.set(-113, "Command not found");
        return refuseUnit();
    }
    return dispatch(start, written);
}

// Checks that the node found accepts this form of header, reads the parameters, then runs the
// query or the command. start is needed again here to repeat the walk when a suffix may be at
// fault.
bool CommandProcessor::dispatch(const TreeNode* start, const TreeNode* written)
{
    Driver& d = m_driver;
    const Header& h = m_header;
    const TreeNode* node = ParseTree::resolve(written);
    const ActionBlock* ab = node ? node->command : nullptr;
    // A query on a node that has children but no query form counts as not found (-113); on a node
    // without children it falls through to the -100 below.
    if (!ab || (h.query && !ab->queryAllowed() && !node->children.empty())) {
        // Would the header with its suffixes at their defaults reach a command of this form?
        bool suffixFault = false;
        if (h.anySuffix()) {
            const TreeNode* alt = ParseTree::resolve(m_tree.walk(h, start, true));
            suffixFault = alt && alt->command && (h.query ? alt->command->queryAllowed() : alt->command->setAllowed());
        }
        if (suffixFault)
            m_err.set(-100, "Illegal header suffix");
        else
            m_err.set(-113, "Command not found");
        return refuseUnit();
    }
    if (h.query && !ab->queryAllowed()) {
        m_err.set(-100, "Query not allowed");
        return refuseUnit();
    }
    if (!h.query && !ab->setAllowed()) {
        m_err.set(-100, "Command not allowed");
        return refuseUnit();
    }
    // Taken from the node as written, not the resolved one. Common commands leave it alone, so in
    // ":A:B;*X;C" the header C is still looked up under A.
    if (!h.common)
        m_parent = written->parent ? written->parent : m_tree.root();

    const ParamPattern* pattern = nullptr;
    if (h.query && ab->has(IAB_QUERY_PARAMS))
        pattern = ab->queryPattern();
    else if (!h.query && ab->has(IAB_SET_PARAMS))
        pattern = ab->setPattern();
    // A pending cut refuses the unit even when its parameters parsed without error, since they may
    // be incomplete. A null pattern stands for a form without parameters.
    if (parseParameters(d, pattern, m_params, m_pool, m_err) != 0 || d.cutPending())
        return refuseUnit();

    if (h.query) {
        d.reportValidQuery();
        // Actions deferred by earlier commands run before the query handler, so they are not still
        // waiting when the answer is made.
        runDeferred();
        QueryHandler q = ab->queryHandler();
        // The response list can reach m_err only while the handler runs; the pointer is taken back
        // before the result is judged.
        m_response.setErrorRecord(&m_err);
        if (q)
            q(*this, m_params, d, h, m_err, m_response);
        m_response.setErrorRecord(nullptr);
        if (m_err.isSet() || m_err.code != 0)
            return recordError(m_err);
        if (m_out.add(m_response, m_err) != 0)
            return recordError(m_err);
        d.write(m_out.text());
        m_out.text().clear();
        return false;
    }
    // Flushes what earlier commands deferred; this command's own action is queued below and waits
    // for a later run.
    if (ab->has(IAB_RUN_DEFERRED))
        runDeferred();
    if (const int id = ab->couplingId()) {
        // An id is stored once, however many commands share it. When the list is full, -200 is
        // recorded and this command's handler is not called, but the message goes on, from the
        // root.
        if (std::find(m_coupling.begin(), m_coupling.end(), id) == m_coupling.end()) {
            if (m_coupling.size() == kMaxCoupling) {
                m_err.set(-200, "Too many coupled commands");
                return recordError(m_err);
            }
            m_coupling.push_back(id);
        }
    }
    // Queued ahead of the handler call, so the action still runs if the handler then reports an
    // error.
    if (DeferredFn fn = ab->deferred())
        addDeferred(fn);
    if (CommandHandler c = ab->setHandler())
        c(*this, m_params, d, h, m_err);
    if (m_err.isSet() || m_err.code != 0)
        return recordError(m_err);
    return false;
}

void CommandProcessor::addDeferred(DeferredFn fn)
{
    if (fn)
        m_deferred.push_back(fn);
}

void CommandProcessor::runDeferred()
{
    if (m_deferred.empty())
        return;
    std::vector<DeferredFn> actions;
    // The list is emptied before the calls, so an action that defers another adds to the new list,
    // which waits for the next run, and the loop's vector does not change under it.
    actions.swap(m_deferred);
    m_coupling.clear();
    ErrorInfo e;
    bool failed = false;
    for (DeferredFn fn : actions) {
        ErrorInfo scratch;
        // A failure does not stop the remaining actions, but only the first one is recorded. If
        // the second of three fails, the third still runs and its error goes to scratch.
        fn(*this, failed ? scratch : e);
        if (!failed && (e.isSet() || e.code != 0)) {
            failed = true;
            recordError(e);
        }
    }
}

namespace {

// Only commands that can be both set and queried qualify. A fixed flag then decides before any
// decider function, and without either the command is included.
bool included(CommandProcessor& cp, const ActionBlock& ab)
{
    if (!ab.setAllowed() || !ab.queryAllowed())
        return false;
    if (ab.has(IAB_LRN_FIXED))
        return ab.has(IAB_LRN_VALUE);
    if (InclusionFn fn = ab.lrnDecider())
        return fn(cp, ab);
    return true;
}

constexpr size_t kMaxLearnEntries = 4096; // per command: suffix ranges are meant to be small

} // namespace

// Walks the tree depth first and appends a header and the queried values for each included command
// and suffix combination. On failure it returns -1 with err set, and out may hold a partial text.
// It uses lists of its own, so those of the unit being run stay intact.
int CommandProcessor::learn(std::string& out, ErrorInfo& err)
{
    out.clear();
    std::vector<std::string> prev;
    bool first = true;
    std::vector<const TreeNode*> stack{m_tree.root()};
    DtoList params(&m_pool), response(&m_pool);
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        // Pushed in reverse, so that the first child is popped first and the output follows the
        // order of the tree.
        for (size_t i = n->children.size(); i-- > 0;)
            stack.push_back(n->children[i].get());
        if (!n->command || !included(*this, *n->command))
            continue;
        const std::vector<const TreeNode*> path = pathOf(n);
        std::vector<int> suffix(path.size(), 1);
        for (size_t entries = 0;; ++entries) {
            if (entries == kMaxLearnEntries) {
                err.set(-286, "Internal header suffix error");
                return -1;
            }
            Header h;
            const CanonicalHead ch = canonicalHead(path, suffix, h);
            if (ch.keywords.empty()) {
                err.set(-286, "Internal header suffix error");
                return -1;
            }
            // Compressed as a program message would be: after an entry of n keywords, a header
            // that shares the first n - 1 and has more than n - 1 is written relative.
            const size_t pn = prev.size();
            // After A:B:C, pn is 3: A:B:D shares the first two keywords and is written as "D",
            // while A:E:D is written in full as ":A:E:D".
            bool relative = !first && pn >= 2 && ch.keywords.size() > pn - 1 &&
                            std::equal(prev.begin(), prev.end() - 1, ch.keywords.begin());
            if (!first)
                out.push_back(';');
            out += relative ? ch.text(pn - 1, false) : ch.text(0, true);
            out.push_back(' ');
            ErrorInfo qe;
            params.clear();
            response.clear();
            response.setErrorRecord(&qe);
            if (QueryHandler q = n->command->queryHandler())
                q(*this, params, m_driver, h, qe, response);
            response.setErrorRecord(nullptr);
            if (qe.isSet() || qe.code != 0) {
                err.set(-286, "*LRN query failed");
                return -1;
            }
            for (size_t i = 0; i < response.size(); ++i) {
                if (i)
                    out.push_back(',');
                if (response.at(i)->format(out, qe) != 0) {
                    err.set(-286, "*LRN query failed");
                    return -1;
                }
            }
            prev = ch.keywords;
            first = false;
            // Next suffix combination of keywords defined with a maximum suffix above 1.
            bool advanced = false;
            // Counts like an odometer with the last keyword fastest. Maximum suffixes 2 and 3 give
            // 1,1 1,2 1,3 2,1 2,2 2,3; then each suffix falls back to 1, nothing advances and the
            // loop ends.
            for (size_t k = path.size(); k-- > 0;) {
                if (path[k]->def.maxSuffix > 1 && suffix[k] < path[k]->def.maxSuffix) {
                    ++suffix[k];
                    advanced = true;
                    break;
                }
                suffix[k] = 1;
            }
            if (!advanced)
                break;
        }
    }
    params.clear();
    response.clear();
    return 0;
}

// Builds the text in a local string, so a failed walk passes on its error and adds nothing to the
// response.
void learnQuery(CommandProcessor& cp, DtoList&, Driver&, const Header&, ErrorInfo& err, DtoList& response)
{
    std::string s;
    ErrorInfo e;
    if (cp.learn(s, e) != 0) {
        err = e;
        return;
    }
    response.replyArbAscii(s);
}

} // namespace kestrel
