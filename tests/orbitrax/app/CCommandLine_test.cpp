#include "orbitrax/app/CCommandLine.h"

#include <gtest/gtest.h>

namespace {

CCommandLine Parse(std::vector<std::string> args, int expected = 0) {
    CCommandLine line;
    std::string error;
    EXPECT_EQ(ParseCommandLine(args, line, error), expected) << error;
    if (expected != 0) {
        EXPECT_FALSE(error.empty());
    }
    return line;
}

}  // namespace

TEST(CommandLine, ReadsEveryOptionInBothForms) {
    CCommandLine line = Parse({"--headless", "--config", "/c", "--runtime=/r", "--start-folder", "/s", "--drive-root",
                               "/d", "--drive", "e=/data", "--drive=F=/more", "--option-board", "isdbt",
                               "--main-boards=0", "--driver-fault", "interrupt-refused", "--play-port",
                               "udp://127.0.0.1:5000", "--record-port", "file:/tmp/in.ts", "--uptime-offset", "-30",
                               "--shutdown-command", "true", "--reboot-command=false"});
    EXPECT_EQ(line.face, FaceChoice::Headless);
    EXPECT_EQ(line.configFolder, "/c");
    EXPECT_EQ(line.runtimeFolder, "/r");
    EXPECT_EQ(line.startFolder, "/s");
    EXPECT_EQ(line.driveRoot, "/d");
    EXPECT_EQ(line.drives.at('E'), "/data");
    EXPECT_EQ(line.drives.at('F'), "/more");
    EXPECT_EQ(line.optionBoard, orbitrax::OptionBoard::IsdbtModulator);
    EXPECT_EQ(line.mainBoards, 0);
    EXPECT_EQ(line.driverFault, hwsim::DriverFault::InterruptRefused);
    EXPECT_EQ(line.playPort, "udp://127.0.0.1:5000");
    EXPECT_EQ(line.recordPort, "file:/tmp/in.ts");
    EXPECT_EQ(line.uptimeOffsetSeconds, -30);
    EXPECT_EQ(line.shutdownCommand, "true");
    EXPECT_EQ(line.rebootCommand, "false");
    EXPECT_EQ(Parse({"--option-board", "7"}).optionBoard, orbitrax::OptionBoard::Smpte310m);
}

TEST(CommandLine, RefusesWhatItCannotUse) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"}, {"--config"},           {"--option-board", "8"},   {"--option-board", "fast"},
        {"--main-boards", "3"}, {"--driver-fault", "gremlins"}, {"--uptime-offset", "1.5"},
        {"--uptime-offset", "99999999999"}, {"--drive", "1=/x"}, {"--drive", "E/x"},
    };
    for (const auto& args : bad) Parse(args, -1);
}

TEST(CommandLine, AnalyzeTakesTheRestOfTheLine) {
    CCommandLine line = Parse({"--analyze", "a.ts", "--json", "--frobnicate"});
    EXPECT_TRUE(line.analyze);
    EXPECT_EQ(line.analyzeArgs, (std::vector<std::string>{"--analyze", "a.ts", "--json", "--frobnicate"}));
}

TEST(CommandLine, TheWindowIsChosenOnlyWithADisplay) {
    CCommandLine automatic, headless, window;
    headless.face = FaceChoice::Headless;
    window.face = FaceChoice::Window;
    struct Case {
        const CCommandLine* line;
        const char *qpa, *display, *wayland;
        bool wanted;
    };
    const Case cases[] = {
        {&automatic, nullptr, nullptr, nullptr, false},
        {&automatic, nullptr, "", "", false},
        {&automatic, nullptr, ":0", nullptr, true},
        {&automatic, nullptr, nullptr, "wayland-0", true},
        {&automatic, "offscreen", nullptr, nullptr, true},
        {&headless, "offscreen", ":0", nullptr, false},
        {&window, nullptr, nullptr, nullptr, true},
    };
    for (const auto& c : cases) EXPECT_EQ(WantsWindow(*c.line, c.qpa, c.display, c.wayland), c.wanted);
}
