/*
 * Drives the two IEEE 1394 dialogs against a fake link that counts its calls and returns results
 * chosen by each test. A dialog reads the node list and the stored connection when it is built,
 * the test then makes its choices, and Accept either calls the link and stores the outcome in the
 * instrument or shows a message and returns false. A failed Accept leaves the dialog usable, so
 * the tests change the link's result and accept again on the same object.
 */
#include "orbitrax/dialogs/C1394ConnectDialog.h"

#include <gtest/gtest.h>

#include "orbitrax/dialogs/C1394ProbeDialog.h"
#include "orbitrax/dialogs/DialogTexts.h"
#include "tests/orbitrax/app/InstrumentFixture.h"

namespace orbitrax::dialogs {
namespace {

class FakeLink : public I1394Link {
public:
    // Nodes are chosen by their index in this list, so the valid choices are 0 to 2.
    std::vector<Ieee1394Node> RefreshCatalog() override {
        ++refreshes;
        return {{"Sony", "DCR-1"}, {"Panasonic", "TU-2"}, {"JVC", "HM-3"}};
    }
    bool TunerAllowed() const override { return tuner; }
    int Connect() override {
        ++connects;
        return connectResult;
    }
    int Disconnect() override {
        ++disconnects;
        return disconnectResult;
    }
    int refreshes = 0, connects = 0, disconnects = 0;
    int connectResult = 0, disconnectResult = 0;
    bool tuner = true;
};

TEST(Ieee1394ConnectDialog, ConnectNeedsAnInstrumentAndOkConnectsWithTheStoredChoice) {
    InstrumentFixture f;
    FakeLink link;
    C1394ConnectDialog d(f.inst.Ieee1394(), link, Ieee1394Mode::PointToPoint, false);
    EXPECT_EQ(link.refreshes, 1);
    EXPECT_EQ(NodeText(d.Nodes()[1]), "Panasonic TU-2");
    // The link would allow the tuner, so the answer here comes from the way the dialog was opened.
    EXPECT_FALSE(d.TunerEnabled());
    // With no node selected, pressing Connect and accepting each give their own message, and the
    // button does not stay pressed. The comparison below fixes both texts and their order.
    d.PressConnect(f.ui);
    EXPECT_FALSE(d.ConnectChecked());
    EXPECT_FALSE(d.Accept(f.ui));
    EXPECT_EQ(f.ui.Messages(), (std::vector<std::string>{kSelectInstrumentPress, kSelectInstrument}));

    d.Select(1);
    d.PressConnect(f.ui);
    EXPECT_TRUE(d.ConnectChecked());
    EXPECT_FALSE(d.ListEnabled());
    // The card's error number travels inside the result code: 12 goes in and the message ends in
    // "#12". Nothing is stored until a later Accept succeeds.
    link.connectResult = Ieee1394CardError(12);
    EXPECT_FALSE(d.Accept(f.ui));
    EXPECT_EQ(f.ui.Messages().back(), "Cannot connect to 1394 node : #12");
    link.connectResult = 0;
    EXPECT_TRUE(d.Accept(f.ui));
    EXPECT_EQ(f.inst.Ieee1394().SourceNode(), 1);
    EXPECT_TRUE(f.inst.Ieee1394().Connected());
    EXPECT_EQ(f.inst.Ieee1394().Stored().m_mode, Ieee1394Mode::PointToPoint);
}

TEST(Ieee1394ConnectDialog, DisconnectOnOkAndItsFailure) {
    InstrumentFixture f;
    FakeLink link;
    // The connection has to be in place before the dialog is built, because its constructor takes
    // over the selected node and the state of the Connect button.
    f.inst.Ieee1394().SelectNodes(2, -1);
    f.inst.Ieee1394().SetConnected(true);
    C1394ConnectDialog d(f.inst.Ieee1394(), link, Ieee1394Mode::PointToPoint, false);
    EXPECT_EQ(d.Selected(), 2);
    EXPECT_TRUE(d.ConnectChecked());
    d.PressDisconnect();
    // Set after the button was pressed and still decisive: the link is asked to disconnect in
    // Accept, not at the press.
    link.disconnectResult = -1;
    EXPECT_FALSE(d.Accept(f.ui));
    EXPECT_EQ(f.ui.Messages().back(), kCannotDisconnect);
    link.disconnectResult = 0;
    EXPECT_TRUE(d.Accept(f.ui));
    EXPECT_FALSE(f.inst.Ieee1394().Connected());
}

TEST(Ieee1394ProbeDialog, RefusesBeforeTheBusAndNamesTheLinksFailures) {
    struct Case {
        int source, dest, linkResult;
        const char* text;  // "" accepted
    } cases[] = {
        {.source = -1, .dest = 1, .linkResult = 0, .text = kSelectSource},
        {.source = 1, .dest = 1, .linkResult = 0, .text = kSourceIsDestination},
        {.source = 0, .dest = 1, .linkResult = Ieee1394CardError(7), .text = kNoDataStream},
        {.source = 0, .dest = 1, .linkResult = kNo1394NodeSelected, .text = kSelectNode},
        {.source = 0, .dest = 1, .linkResult = Ieee1394CardError(3), .text = "Cannot connect to 1394 node : #3"},
        {.source = 0, .dest = 2, .linkResult = 0, .text = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new fixture and link for each case, so that messages and call counts start from
        // nothing.
        InstrumentFixture f;
        FakeLink link;
        link.connectResult = c.linkResult;
        C1394ProbeDialog d(f.inst.Ieee1394(), link);
        d.SelectSource(c.source);
        d.SelectDestination(c.dest);
        const bool accepted = d.Accept(f.ui);
        EXPECT_EQ(accepted, *c.text == 0);
        EXPECT_EQ(f.ui.Messages(), *c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        // A missing source or one equal to the destination is refused without touching the link,
        // so connects stays 0. For source 0 and destination 1 the link is called once even when it
        // then reports a failure.
        const bool refusedBeforeBus = c.source < 0 || c.source == c.dest;
        EXPECT_EQ(link.connects, refusedBeforeBus ? 0 : 1);
        if (accepted) {
            EXPECT_EQ(f.inst.Ieee1394().Stored().m_mode, Ieee1394Mode::Probe);
            // Holds because the one accepted case uses destination 2; another accepted case with a
            // different destination would need its own expected value.
            EXPECT_EQ(f.inst.Ieee1394().DestNode(), 2);
        }
    }
}

}  // namespace
}  // namespace orbitrax::dialogs
