#include "dashlet/CDashletCommandLine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/Registry.h"

using namespace dashlet;

TEST(DashletCommandLine, OptionsAndTheirErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int rc;
        std::string port = {};
        std::string runtime = {};
        FaceChoice face = FaceChoice::Auto;
        bool trace = false;
        std::string error = {};
    };
    const Case cases[] = {
        {.name = "nothing", .args = {}, .rc = 0},
        {.name = "port and folders",
         .args = {"--port", "/dev/ttyUSB0", "--runtime=/tmp/r", "--trace"},
         .rc = 0,
         .port = "/dev/ttyUSB0",
         .runtime = "/tmp/r",
         .trace = true},
        {.name = "the face", .args = {"--headless"}, .rc = 0, .face = FaceChoice::Headless},
        {.name = "the tray", .args = {"--tray"}, .rc = 0, .face = FaceChoice::Tray},
        {.name = "a port without its device",
         .args = {"--port"},
         .rc = -1,
         .error = "missing value for --port"},
        {.name = "an empty port", .args = {"--port="}, .rc = -1, .error = "empty value for --port"},
        {.name = "an unknown option",
         .args = {"--baud", "9600"},
         .rc = -1,
         .error = "unknown option: --baud"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDashletCommandLine line;
        std::string error;
        EXPECT_EQ(ParseDashletCommandLine(c.args, line, error), c.rc);
        EXPECT_EQ(error, c.error);
        if (c.rc != 0) continue;
        EXPECT_EQ(line.port, c.port);
        EXPECT_EQ(line.runtimeFolder, c.runtime);
        EXPECT_EQ(line.face, c.face);
        EXPECT_EQ(line.trace, c.trace);
    }
}

TEST(DashletCommandLine, TheTrayNeedsAScreenUnlessAskedForOrRefused) {
    CDashletCommandLine line;
    EXPECT_FALSE(WantsTray(line, nullptr, nullptr, nullptr));
    EXPECT_FALSE(WantsTray(line, nullptr, "", nullptr));
    EXPECT_TRUE(WantsTray(line, nullptr, ":0", nullptr));
    EXPECT_TRUE(WantsTray(line, "offscreen", nullptr, nullptr));
    line.face = FaceChoice::Headless;
    EXPECT_FALSE(WantsTray(line, nullptr, ":0", nullptr));
    line.face = FaceChoice::Tray;
    EXPECT_TRUE(WantsTray(line, nullptr, nullptr, nullptr));
}

TEST(DashletCommandLine, AGivenPortIsStoredForTheNextStart) {
    char tmpl[] = "/tmp/dashlet_cmdline_test.XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    platform::Registry registry("Brenvale", "Dashlet", folder);
    EXPECT_EQ(registry.FilePath(), folder + "/Brenvale/Dashlet.ini");

    CDashletCommandLine none;
    EXPECT_EQ(ResolvePort(none, registry), "/dev/ttyS0");
    CDashletCommandLine given;
    given.port = "/dev/ttyUSB1";
    EXPECT_EQ(ResolvePort(given, registry), "/dev/ttyUSB1");
    EXPECT_EQ(registry.GetProfileString("Settings", "Port"), "/dev/ttyUSB1");
    EXPECT_EQ(ResolvePort(none, registry), "/dev/ttyUSB1");
    std::filesystem::remove_all(folder);
}
