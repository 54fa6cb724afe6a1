/*
 * Drives a state machine with event sequences and checks the state it reaches, the action returned
 * by the last event, and its flags. The table test replays a path on a fresh machine, confirms the
 * starting state and then sends one more event. The flag test follows what stays set across
 * several messages until a device clear. The last test sends events from two threads and checks
 * that the final state is still within range.
 */
#include "orbitrax/Remote/NetworkDriver/Mepe.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using orbitrax::Mepe;

namespace {

using Path = std::vector<int>;

// Event sequences that lead from IDLE to each state.
const Path kIdle{};
const Path kReadNoBrq{Mepe::NEW_DATA};
const Path kReadBrq{Mepe::NEW_DATA, Mepe::BRQ};
// BRQ comes before the query here. Leaving it out gives QUERY instead of SEND, which is the sole
// difference from the next path.
const Path kSend{Mepe::NEW_DATA, Mepe::BRQ, Mepe::VALID_QUERY};
const Path kQuery{Mepe::NEW_DATA, Mepe::VALID_QUERY};
const Path kResponse{Mepe::NEW_DATA, Mepe::VALID_QUERY, Mepe::EOM_PARSED};
const Path kDone{Mepe::NEW_DATA, Mepe::VALID_QUERY, Mepe::EOM_PARSED, Mepe::RMT_SENT};
// Both the overflow and the blocked event are needed after the query; one of them alone leaves the
// machine in QUERY.
const Path kDeadlocked{Mepe::NEW_DATA, Mepe::VALID_QUERY, Mepe::IB_OVERFLOW, Mepe::RF_BLOCKED};

// The path brings a new machine to the state in from. The event is then sent once, and its return
// value is compared with action.
struct Row {
    Path path;
    bool blocked; // GETCH_BLOCKED before the path
    int from;
    int event;
    int to;
    int action;
};

} // namespace

TEST(Mepe, TransitionTable)
{
    // Some outcomes depend on flags as well as on the state. BRQ in READ_NOBRQ leads to READ_BRQ,
    // but with the blocked flag set it ends in DONE as UNTERMINATED. In QUERY the first of
    // IB_OVERFLOW and RF_BLOCKED is just remembered, and the second causes DEADLOCK in either
    // order. EOM_PARSED leaves DEADLOCKED for IDLE, or for DONE if a BRQ arrived meanwhile.
    const std::vector<Row> rows = {
        {kIdle, false, Mepe::IDLE, Mepe::NEW_DATA, Mepe::READ_NOBRQ, Mepe::NONE},
        {kDone, false, Mepe::DONE, Mepe::NEW_DATA, Mepe::READ_NOBRQ, Mepe::NONE},
        {kReadNoBrq, false, Mepe::READ_NOBRQ, Mepe::VALID_QUERY, Mepe::QUERY, Mepe::NONE},
        {kReadNoBrq, false, Mepe::READ_NOBRQ, Mepe::EOM_PARSED, Mepe::IDLE, Mepe::NONE},
        {kReadNoBrq, true, Mepe::READ_NOBRQ, Mepe::BRQ, Mepe::DONE, Mepe::UNTERMINATED},
        {kReadNoBrq, false, Mepe::READ_NOBRQ, Mepe::BRQ, Mepe::READ_BRQ, Mepe::NONE},
        {kReadBrq, false, Mepe::READ_BRQ, Mepe::NEW_DATA, Mepe::DONE, Mepe::UNTERMINATED},
        {kReadBrq, false, Mepe::READ_BRQ, Mepe::GETCH_BLOCKED, Mepe::DONE, Mepe::UNTERMINATED},
        {kReadBrq, false, Mepe::READ_BRQ, Mepe::VALID_QUERY, Mepe::SEND, Mepe::NONE},
        {kSend, false, Mepe::SEND, Mepe::NEW_DATA, Mepe::READ_NOBRQ, Mepe::INTERRUPTED},
        {kSend, false, Mepe::SEND, Mepe::GETCH_BLOCKED, Mepe::DONE, Mepe::UNTERMINATED},
        {kSend, false, Mepe::SEND, Mepe::EOM_PARSED, Mepe::RESPONSE, Mepe::NONE},
        {kQuery, false, Mepe::QUERY, Mepe::EOM_PARSED, Mepe::RESPONSE, Mepe::NONE},
        {{Mepe::NEW_DATA, Mepe::VALID_QUERY, Mepe::IB_OVERFLOW}, false, Mepe::QUERY, Mepe::RF_BLOCKED, Mepe::DEADLOCKED,
         Mepe::DEADLOCK},
        {{Mepe::NEW_DATA, Mepe::VALID_QUERY, Mepe::RF_BLOCKED}, false, Mepe::QUERY, Mepe::IB_OVERFLOW, Mepe::DEADLOCKED,
         Mepe::DEADLOCK},
        {kQuery, false, Mepe::QUERY, Mepe::RF_BLOCKED, Mepe::QUERY, Mepe::NONE},
        {kQuery, false, Mepe::QUERY, Mepe::IB_OVERFLOW, Mepe::QUERY, Mepe::NONE},
        {kQuery, true, Mepe::QUERY, Mepe::BRQ, Mepe::DONE, Mepe::UNTERMINATED},
        {kQuery, false, Mepe::QUERY, Mepe::BRQ, Mepe::SEND, Mepe::NONE},
        {kResponse, false, Mepe::RESPONSE, Mepe::NEW_DATA, Mepe::READ_NOBRQ, Mepe::INTERRUPTED},
        {kResponse, false, Mepe::RESPONSE, Mepe::RMT_SENT, Mepe::DONE, Mepe::NONE},
        {kDeadlocked, false, Mepe::DEADLOCKED, Mepe::EOM_PARSED, Mepe::IDLE, Mepe::NONE},
        {{Mepe::NEW_DATA, Mepe::VALID_QUERY, Mepe::IB_OVERFLOW, Mepe::RF_BLOCKED, Mepe::BRQ}, false, Mepe::DEADLOCKED,
         Mepe::EOM_PARSED, Mepe::DONE, Mepe::NONE},
        // Combinations the table does not name leave the state as it is.
        {kIdle, false, Mepe::IDLE, Mepe::VALID_QUERY, Mepe::IDLE, Mepe::NONE},
        {kIdle, false, Mepe::IDLE, Mepe::RMT_SENT, Mepe::IDLE, Mepe::NONE},
        {kResponse, false, Mepe::RESPONSE, Mepe::EOM_PARSED, Mepe::RESPONSE, Mepe::NONE},
        {kDeadlocked, false, Mepe::DEADLOCKED, Mepe::NEW_DATA, Mepe::DEADLOCKED, Mepe::NONE},
        {kDone, false, Mepe::DONE, Mepe::VALID_QUERY, Mepe::DONE, Mepe::NONE},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        Mepe m;
        // Sent while still IDLE, this sets the flag without changing the state, so the path
        // afterwards leads where it would have led anyway.
        if (r.blocked)
            m.event(Mepe::GETCH_BLOCKED);
        for (int ev : r.path)
            m.event(ev);
        // A wrong starting state would make the next two checks meaningless, so the test stops
        // here and names the row.
        ASSERT_EQ(m.state(), r.from) << "row " << i;
        EXPECT_EQ(m.event(r.event), r.action) << "row " << i;
        EXPECT_EQ(m.state(), r.to) << "row " << i;
    }
}

TEST(Mepe, FlagsAndDeviceClear)
{
    Mepe m;
    m.event(Mepe::NEW_DATA);
    m.event(Mepe::VALID_QUERY);
    m.event(Mepe::BRQ); // QUERY -> SEND, BRQ pending
    EXPECT_TRUE(m.brqPending());
    m.event(Mepe::EOM_PARSED);
    m.event(Mepe::RMT_SENT);
    // The request counts as answered once the response has been sent, so it must not carry over
    // into the next message.
    EXPECT_FALSE(m.brqPending());
    EXPECT_EQ(m.state(), Mepe::DONE);

    // An interrupted action clears a pending BRQ.
    Mepe i;
    // The BRQ arrives before the query this time, so the machine passes through READ_BRQ to SEND.
    // New data then interrupts the answer.
    i.event(Mepe::NEW_DATA);
    i.event(Mepe::BRQ);
    i.event(Mepe::VALID_QUERY);
    EXPECT_EQ(i.event(Mepe::NEW_DATA), Mepe::INTERRUPTED);
    EXPECT_FALSE(i.brqPending());

    // Only DEVCLR clears the blocked, RF-blocked and overflow flags.
    Mepe d;
    // The three flags are set while IDLE, and a whole message follows. They must outlast it,
    // because they describe the connection and not one message.
    d.event(Mepe::GETCH_BLOCKED);
    d.event(Mepe::RF_BLOCKED);
    d.event(Mepe::IB_OVERFLOW);
    d.event(Mepe::NEW_DATA);
    d.event(Mepe::EOM_PARSED);
    EXPECT_TRUE(d.blocked() && d.rfBlocked() && d.overflow());
    // This leaves IDLE again, so that the check after DEVCLR proves a real return to IDLE.
    d.event(Mepe::NEW_DATA);
    d.event(Mepe::DEVCLR);
    EXPECT_EQ(d.state(), Mepe::IDLE);
    EXPECT_FALSE(d.blocked() || d.rfBlocked() || d.overflow() || d.brqPending());

    // Errors map to token numbers that differ from the action values, and no action maps to 0.
    EXPECT_EQ(Mepe::tokenOf(Mepe::INTERRUPTED), 5);
    EXPECT_EQ(Mepe::tokenOf(Mepe::UNTERMINATED), 6);
    EXPECT_EQ(Mepe::tokenOf(Mepe::DEADLOCK), 8);
    EXPECT_EQ(Mepe::tokenOf(Mepe::NONE), 0);
}

TEST(Mepe, EventsFromSeveralThreadsKeepAValidState)
{
    Mepe m;
    // The receiver keeps starting messages while the parser finishes them, so new data can arrive
    // in the middle of a query or a response.
    auto receiver = [&m] {
        for (int k = 0; k < 20000; ++k)
            m.event(Mepe::NEW_DATA);
    };
    auto parser = [&m] {
        for (int k = 0; k < 20000; ++k) {
            m.event(Mepe::VALID_QUERY);
            m.event(Mepe::EOM_PARSED);
            m.event(Mepe::RMT_SENT);
        }
    };
    std::thread a(receiver), b(parser);
    // Both threads must end before the state is read, or it could still change between the two
    // checks.
    a.join();
    b.join();
    // The interleaving differs from run to run, so no exact state can be expected. The bounds rely
    // on IDLE being the lowest state value and DONE the highest.
    EXPECT_GE(m.state(), Mepe::IDLE);
    EXPECT_LE(m.state(), Mepe::DONE);
}
