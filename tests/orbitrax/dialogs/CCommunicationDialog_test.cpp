/*
 * Tests the settings of the remote control socket: which port texts are accepted, and what happens
 * on Ok. Check validates the typed port, Accept does the same for the user, and Apply stores the
 * socket in the instrument and posts a restart notice to the main window's queue.
 */
#include "orbitrax/dialogs/CCommunicationDialog.h"

#include <gtest/gtest.h>

#include "orbitrax/dialogs/DialogTexts.h"
#include "platform/MessageQueue.h"
#include "tests/orbitrax/app/InstrumentFixture.h"

namespace orbitrax::dialogs {
namespace {

// Ports from 1024 to 65535 are accepted, both ends included. The text must be a plain number
// throughout, so a sign, a trailing letter or an empty field is refused.
TEST(CommunicationDialog, PortLimits) {
    struct Case {
        const char* port;
        bool accepted;
    } cases[] = {{"1023", false}, {"1024", true},  {"65535", true}, {"65536", false},
                 {"", false},     {"80a", false},  {"-1", false},   {"49152", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        CCommunicationDialog d(RemoteSocketSettings{});
        d.TypePort(c.port);
        const char* refusal = d.Check();
        EXPECT_STREQ(refusal ? refusal : "", c.accepted ? "" : kInvalidPort);
    }
}

TEST(CommunicationDialog, OkStoresTheSocketAndAsksTheMainWindowToRestartTheRemoteSide) {
    InstrumentFixture f;
    std::vector<platform::Message> received;
    platform::MessageQueue window([&](const platform::Message& m) -> intptr_t {
        received.push_back(m);
        return 0;
    });
    // Must come before Apply, whose notice goes to this queue.
    f.inst.SetMainWindow(&window);
    CCommunicationDialog d(f.inst.RemoteSocket());
    EXPECT_EQ(d.PortText(), "49152");
    EXPECT_STREQ(CCommunicationDialog::TxText(d.TxIndex()), "CRLF");
    EXPECT_STREQ(CCommunicationDialog::RxText(d.RxIndex()), "LF");
    d.TypePort("5025");
    d.ChooseTx(0);
    d.ChooseRx(1);
    ASSERT_TRUE(d.Accept(f.ui));
    ASSERT_EQ(d.Apply(f.inst), 0);
    // The line endings are stored as the indexes chosen in the lists, not as text.
    EXPECT_EQ(f.inst.RemoteSocket(), (RemoteSocketSettings{5025, 0, 1}));
    // The notice is only queued by Apply; the handler fills received during this call.
    window.PumpFor(std::chrono::milliseconds(0));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, WM_REMOTE_NOTIFY);
    EXPECT_EQ(RemoteNotifyMessage::From(received[0]).what, RemoteNotify::Restart);
}

}  // namespace
}  // namespace orbitrax::dialogs
