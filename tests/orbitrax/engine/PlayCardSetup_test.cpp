// The mode word a playback gets, by kind of file, and the order and failures of the card set-up.

#include "orbitrax/engine/PlayCardSetup.h"

#include <gtest/gtest.h>

#include "SimCardFixture.h"
#include "orbitrax/engine/CCardLibrary.h"

using namespace orbitrax;

namespace {

// Each row pairs settings with the whole word expected, so a rule that leaks into the wrong kind
// of file shows up in a field that row should leave alone.
TEST(PlayCardSetup, ModeWordByKindOfFile) {
    struct Case {
        const char* what;
        PlayModeSettings in;
        PlayModeWord out;
    };
    using T = ts::StreamType;
    // The interval of 200 and width of 100 are set in each row but match no packet size, so a
    // result of 200/100 can only come from them.
    auto S = [](T type, int size, bool update, PlaySync sync, bool psync = false, bool dvalid = false) {
        PlayModeSettings s;
        s.streamType = type, s.packetSize = size, s.update = update, s.sync = sync;
        s.psyncOn = psync, s.dvalidOn = dvalid, s.psyncInterval = 200, s.dvalidWidth = 100;
        return s;
    };
    // An update request survives only in the two Arib rows; the Non TS, PartialTS and super-frame
    // rows ask for it and get false. Non TS with P-sync alone still expects 188/188, not the 200
    // set as its interval.
    const Case cases[] = {
        {"TS 204 update", S(T::Arib, 204, true, PlaySync::TsPacket), {true, false, false, false, 204, 188}},
        {"TS P-sync/D-valid", S(T::Arib, 188, true, PlaySync::NonTs, true, true), {true, false, false, false, 200, 100}},
        {"Non TS without P-sync", S(T::NonTs, 0, true, PlaySync::TsPacket), {false, false, true, false, 188, 188}},
        {"Non TS P-sync only", S(T::NonTs, 0, false, PlaySync::TsPacket, true), {false, false, false, false, 188, 188}},
        {"PartialTS", S(T::PartialTs, 192, true, PlaySync::TsPacket), {false, false, false, true, 192, 192}},
        {"M-TMCC super-frame", S(T::MTmcc, 204, true, PlaySync::SuperFrame), {false, true, false, false, 204, 188}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayModeWord w = ChoosePlayModeWord(c.in);
        EXPECT_EQ(w.update, c.out.update);
        EXPECT_EQ(w.superFrameSync, c.out.superFrameSync);
        EXPECT_EQ(w.noSyncPulse, c.out.noSyncPulse);
        EXPECT_EQ(w.outputDisable, c.out.outputDisable);
        EXPECT_EQ(w.interval, c.out.interval);
        EXPECT_EQ(w.width, c.out.width);
    }
}

TEST(PlayCardSetup, ClockModeOptionAndFileListInOrderAndTheirFailures) {
    cardtest::SimCard sim;
    ASSERT_EQ(sim.card->OpenCard(), 0);
    PlayModeSettings s;
    s.packetSize = 204;
    s.update = true;
    s.spiOutput = false;
    std::vector<std::string> order;
    PlayCardHooks hooks;
    hooks.programClock = [&] {
        order.push_back("clock");
        return 0;
    };
    // Reads the card's mode word while the hook runs: "option 1" in the list means bit 0 was
    // already set by then.
    hooks.optionPort = [&] {
        order.push_back("option " + std::to_string(sim.card->ModeWord() & 1));
        return 0;
    };
    hooks.fileListSetup = [&] {
        order.push_back("file list");
        return 0;
    };
    ASSERT_EQ(ConfigureCardForPlay(*sim.card, s, hooks), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"clock", "option 1", "file list"}));
    const uint32_t mode = sim.card->ModeWord();
    EXPECT_EQ(mode & (1u << 7), 1u << 7);  // SPI output off
    // The field holds the interval less one: 204 is stored as 203.
    EXPECT_EQ((mode >> 24) & 0xFF, 203u);  // interval 204
    EXPECT_EQ((mode >> 2) & 3, 3u);        // a playback writes the size code "other"
    // The card object and the simulated board must report the same word.
    EXPECT_EQ(sim.Board().GetStats().mode, mode);

    // A failing clock hook ends the set-up with its own code.
    hooks.programClock = [] { return -5; };
    EXPECT_EQ(ConfigureCardForPlay(*sim.card, s, hooks), -5);
    // An empty hook is passed over, so the next one's failure is reached.
    hooks.programClock = {};
    hooks.optionPort = [] { return -23990; };
    EXPECT_EQ(ConfigureCardForPlay(*sim.card, s, hooks), -23990);
    hooks.optionPort = {};
    // Unlike the other two, a file-list failure is not handed on: -7 comes back as -1.
    hooks.fileListSetup = [] { return -7; };
    EXPECT_EQ(ConfigureCardForPlay(*sim.card, s, hooks), -1);
}

}  // namespace
