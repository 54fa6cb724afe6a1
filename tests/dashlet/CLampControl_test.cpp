/*
 * Checks how CLampControl turns lamp messages and blink ticks into panel commands. LampFixture
 * plays both of its partners, recording the commands and standing in for the timer, so ticks are
 * made by calling OnBlinkTimer and no test waits for real time. A single blink state is shared by
 * the two lamps, and the later tests follow what becomes of it when the other lamp is addressed.
 */
#include "dashlet/CLampControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dashlet::CLampControl;

namespace {

struct LampFixture : CLampControl::BlinkTimer {
    void Start(std::chrono::milliseconds interval) override {
        running = true;
        this->interval = interval;
    }
    void Stop() override { running = false; }

    // Commands as the panel gets them: "on 8", "off 7".
    std::vector<std::string> sent;
    bool running = false;
    std::chrono::milliseconds interval{0};
    // Declared after sent, running and interval, so these are ready before the control receives
    // the callback and the timer that write to them.
    CLampControl lamps{
        [this](bool on, int lamp) { sent.push_back((on ? "on " : "off ") + std::to_string(lamp)); }, *this};

    // Empties the record as it returns it, so each check sees only the commands since the last
    // one.
    std::vector<std::string> Take() { return std::exchange(sent, {}); }
};

using Commands = std::vector<std::string>;

}  // namespace

TEST(CLampControl, OnOffAndOddValues) {
    struct Case {
        const char* name;
        uintptr_t wParam;
        intptr_t lParam;
        Commands sent;
    };
    // wParam picks the lamp, 0 for lamp 8 and 1 for lamp 7. Only lParam 1 lights it; 2 asks for
    // blinking, and the other values tried here turn it off.
    const Case cases[] = {
        {.name = "play lamp lit", .wParam = 0, .lParam = 1, .sent = {"on 8"}},
        {.name = "record lamp lit", .wParam = 1, .lParam = 1, .sent = {"on 7"}},
        {.name = "play lamp dark", .wParam = 0, .lParam = 0, .sent = {"off 8"}},
        {.name = "lParam 5 is dark", .wParam = 1, .lParam = 5, .sent = {"off 7"}},
        {.name = "a negative lParam is dark", .wParam = 0, .lParam = -1, .sent = {"off 8"}},
        {.name = "wParam 2 does nothing", .wParam = 2, .lParam = 1, .sent = {}},
        {.name = "a huge wParam does nothing", .wParam = ~uintptr_t{0}, .lParam = 2, .sent = {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LampFixture f;
        EXPECT_EQ(f.lamps.OnPanelLed(c.wParam, c.lParam), 0);
        EXPECT_EQ(f.Take(), c.sent);
        EXPECT_FALSE(f.running);
    }
}

TEST(CLampControl, BlinkStartsDarkAndFlipsOnEveryTick) {
    LampFixture f;
    f.lamps.OnPanelLed(0, 2);
    // The request itself sends "off 8"; the three ticks below then give on, off, on.
    EXPECT_EQ(f.Take(), Commands{"off 8"});
    EXPECT_TRUE(f.running);
    EXPECT_EQ(f.interval, std::chrono::milliseconds(700));
    f.lamps.OnBlinkTimer();
    f.lamps.OnBlinkTimer();
    f.lamps.OnBlinkTimer();
    EXPECT_EQ(f.Take(), (Commands{"on 8", "off 8", "on 8"}));
}

TEST(CLampControl, LightingTheOtherLampStopsTheBlinkInItsPhase) {
    LampFixture f;
    f.lamps.OnPanelLed(0, 2);  // lamp 8 blinks ...
    f.lamps.OnBlinkTimer();    // ... and is lit now
    f.Take();
    f.lamps.OnPanelLed(1, 1);  // record lamp lit
    EXPECT_EQ(f.Take(), Commands{"on 7"});
    EXPECT_FALSE(f.running);
    // Zero means that no lamp is blinking.
    EXPECT_EQ(f.lamps.BlinkingLamp(), 0);
    f.lamps.OnBlinkTimer();  // a tick that was already due changes nothing: lamp 8 stays lit
    EXPECT_EQ(f.Take(), Commands{});
}

TEST(CLampControl, ABlinkRequestForTheOtherLampTakesTheOneBlinkState) {
    LampFixture f;
    f.lamps.OnPanelLed(0, 2);
    f.lamps.OnBlinkTimer();  // lamp 8 lit
    f.lamps.OnPanelLed(1, 2);
    f.lamps.OnBlinkTimer();
    // Nothing is sent to lamp 8 when the blink moves on, so it stays as its last tick left it,
    // lit. The new blink starts dark with "off 7", and its first tick gives "on 7".
    EXPECT_EQ(f.Take(), (Commands{"off 8", "on 8", "off 7", "on 7"}));
    EXPECT_EQ(f.lamps.BlinkingLamp(), 7);
    EXPECT_TRUE(f.running);
}
