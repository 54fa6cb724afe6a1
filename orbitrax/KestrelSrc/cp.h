#pragma once
// The command processor: reads program messages from a Driver, dispatches each unit to its
// command, assembles responses and reports every error to the status handler
// (IEEE 488.2 6.1 parser, 7 program messages, 8 response messages).
#include "orbitrax/KestrelSrc/dtolist.h"
#include "orbitrax/KestrelSrc/dtopool.h"
#include "orbitrax/KestrelSrc/dtoqueue.h"
#include "orbitrax/KestrelSrc/headers.h"
#include "orbitrax/KestrelSrc/iab.h"

#include <string>
#include <vector>

namespace kestrel {

class Driver;
class ParseTree;
class StatusHandler;
struct TreeNode;

class CommandProcessor {
public:
    static constexpr size_t kMaxCoupling = 32;

    CommandProcessor(const ParseTree& tree, StatusHandler& status, Driver& driver);

    // Reads and executes program messages until the driver delivers a closing token.
    void run();
    // One program message; returns false once the driver has closed.
    bool processMessage();

    // Records an error: detail from the input history when it has none, queued through the
    // status handler. Returns true when the rest of the message is to be discarded.
    bool recordError(ErrorInfo& e);

    // *LRN?: header and query response of every included command with both forms, joined by ';'.
    // Returns 0, or -1 with err set (-286).
    int learn(std::string& out, ErrorInfo& err);

    // Deferred actions (run at the end of each message, before queries, before bit-14 commands).
    void addDeferred(DeferredFn fn);

    // What the command tables act on (an instrument), for their handlers; the processor never reads it.
    void setContext(void* context) { m_context = context; }
    void* context() const { return m_context; }

    StatusHandler& status() { return m_status; }
    const ParseTree& tree() const { return m_tree; }
    Driver& driver() { return m_driver; }

private:
    bool runUnit();
    bool refuseUnit();
    bool handleEvents();
    bool skipRest();
    void runDeferred();
    bool dispatch(const TreeNode* start, const TreeNode* written);

    const ParseTree& m_tree;
    StatusHandler& m_status;
    Driver& m_driver;

    DtoPool m_pool;
    DtoList m_params;
    DtoList m_response;
    DtoQueue m_out;
    Header m_header;
    ErrorInfo m_err;

    const TreeNode* m_parent = nullptr; // parent of the last matched header's node
    bool m_relative = false;
    bool m_closed = false;
    std::vector<DeferredFn> m_deferred;
    std::vector<int> m_coupling;
    void* m_context = nullptr;
};

// *LRN? handler for a command table: the learn string as arbitrary ASCII.
void learnQuery(CommandProcessor& cp, DtoList& params, Driver& d, const Header& h, ErrorInfo& err, DtoList& response);

} // namespace kestrel
