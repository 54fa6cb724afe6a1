/*
 * Feeds argument lists to the command-line parser and checks the filled options object, the return
 * code and the error text. A shared helper parses one list and hands the object back, so most
 * tests read its fields directly. Refusals run from a table instead, because they also look at the
 * wording of the error. The last test passes display settings as plain strings to the decision
 * between window and no window.
 */
#include "orbitrax/app/CCommandLine.h"

#include <gtest/gtest.h>

namespace {

// Each call starts from a fresh CCommandLine, so no option leaks from one parse into the next. A
// nonzero expected code also demands an error text. The checks are EXPECT, so the object is
// returned even after a mismatch.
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
    // The list mixes "--name value" with "--name=value". In "--drive=F=/" only the first equals
    // sign ends the option name; the rest, "F=/", is itself a letter and a folder.
    CCommandLine line = Parse({"--headless",
                               "--config",
                               "/c",
                               "--runtime=/r",
                               "--start-folder",
                               "/s",
                               "--drive-root",
                               "/d",
                               "--drive",
                               "e=/tmp",
                               "--drive=F=/",
                               "--option-board",
                               "isdbt",
                               "--main-boards=0",
                               "--driver-fault",
                               "interrupt-refused",
                               "--play-port",
                               "udp://127.0.0.1:5000",
                               "--record-port",
                               "file:/tmp/in.ts",
                               "--uptime-offset",
                               "-30",
                               "--shutdown-command",
                               "true",
                               "--reboot-command=false",
                               "--front-panel",
                               "off"});
    EXPECT_EQ(line.face, FaceChoice::Headless);
    EXPECT_EQ(line.configFolder, "/c");
    EXPECT_EQ(line.runtimeFolder, "/r");
    EXPECT_EQ(line.startFolder, "/s");
    EXPECT_EQ(line.driveRoot, "/d");
    // The letter was given as a lower-case "e" but is stored under 'E', so lookups must use upper
    // case.
    EXPECT_EQ(line.drives.at('E'), "/tmp");
    EXPECT_EQ(line.drives.at('F'), "/");
    EXPECT_EQ(line.optionBoard, orbitrax::OptionBoard::IsdbtModulator);
    EXPECT_EQ(line.mainBoards, 0);
    EXPECT_EQ(line.driverFault, hwsim::DriverFault::InterruptRefused);
    EXPECT_EQ(line.playPort, "udp://127.0.0.1:5000");
    EXPECT_EQ(line.recordPort, "file:/tmp/in.ts");
    // A value may begin with a dash: "-30" after --uptime-offset is taken as its number, not as
    // another option.
    EXPECT_EQ(line.uptimeOffsetSeconds, -30);
    EXPECT_EQ(line.shutdownCommand, "true");
    EXPECT_EQ(line.rebootCommand, "false");
    EXPECT_FALSE(line.frontPanel);
    EXPECT_TRUE(Parse({}).frontPanel);
    EXPECT_TRUE(Parse({"--version"}).version);
    // A board can be given by number as well as by name; 7 is accepted here, while 8 is refused in
    // the next test.
    EXPECT_EQ(Parse({"--option-board", "7"}).optionBoard, orbitrax::OptionBoard::Smpte310m);
}

TEST(CommandLine, RefusesWhatItCannotUseAndSaysWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // 99999999999 does not fit 32 bits and "1.5" is not a whole number, so both offsets are
    // refused. The --window and --headless pair appears in both orders because the clash must not
    // depend on which comes first.
    const Case cases[] = {
        {.args = {"--frobnicate"}, .error = "unknown option: --frobnicate"},
        {.args = {"--config"}, .error = "--config needs a value"},
        {.args = {"--option-board", "8"}, .error = "unknown option board: 8"},
        {.args = {"--option-board", "fast"}, .error = "unknown option board: fast"},
        {.args = {"--main-boards", "3"}, .error = "--main-boards"},
        {.args = {"--driver-fault", "gremlins"}, .error = "unknown driver fault: gremlins"},
        {.args = {"--uptime-offset", "1.5"}, .error = "--uptime-offset"},
        {.args = {"--uptime-offset", "99999999999"}, .error = "--uptime-offset"},
        {.args = {"--drive", "1=/x"}, .error = "--drive wants X=DIR"},
        {.args = {"--drive", "E/x"}, .error = "--drive wants X=DIR"},
        {.args = {"--drive", "E=/no/such/folder"},
         .error = "--drive E=/no/such/folder: no such folder: /no/such/folder"},
        {.args = {"--front-panel", "maybe"}, .error = "--front-panel wants on or off: maybe"},
        {.args = {"--window", "--headless"}, .error = "--window and --headless cannot both be given"},
        {.args = {"--headless", "--window"}, .error = "--window and --headless cannot both be given"},
    };
    for (const auto& c : cases) {
        CCommandLine line;
        std::string error;
        EXPECT_EQ(ParseCommandLine(c.args, line, error), -1) << c.args[0];
        // The expected text only has to occur somewhere in the message, so short entries such as
        // "--main-boards" leave the rest of the wording open.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// With --analyze in any position the other arguments are not judged: "--frobnicate", refused
// above, passes here. The whole list is kept in order, --analyze included.
TEST(CommandLine, AnalyzeAnywhereTakesTheWholeLine) {
    CCommandLine line = Parse({"--analyze", "a.ts", "--json", "--frobnicate"});
    EXPECT_TRUE(line.analyze);
    EXPECT_EQ(line.analyzeArgs, (std::vector<std::string>{"--analyze", "a.ts", "--json", "--frobnicate"}));
    line = Parse({"--json", "--analyze", "a.ts"});
    EXPECT_TRUE(line.analyze);
    EXPECT_EQ(line.analyzeArgs, (std::vector<std::string>{"--json", "--analyze", "a.ts"}));
}

TEST(CommandLine, TheVersionLineNamesTheProgram) {
    // rfind with position 0 can only match at the start, which makes this a prefix test.
    EXPECT_EQ(VersionText().rfind("orbitrax ", 0), 0u);
    EXPECT_EQ(VersionText().back(), '\n');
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
    // An explicit headless choice wins even with a display present, and an explicit window choice
    // needs none. The automatic choice wants one of the three strings to be set, and an empty
    // display string counts as no display.
    const Case cases[] = {
        {&automatic, nullptr, nullptr, nullptr, false},    {&automatic, nullptr, "", "", false},
        {&automatic, nullptr, ":0", nullptr, true},        {&automatic, nullptr, nullptr, "wayland-0", true},
        {&automatic, "offscreen", nullptr, nullptr, true}, {&headless, "offscreen", ":0", nullptr, false},
        {&window, nullptr, nullptr, nullptr, true},
    };
    for (const auto& c : cases) EXPECT_EQ(WantsWindow(*c.line, c.qpa, c.display, c.wayland), c.wanted);
}
